#!/usr/bin/env bash
# Builds a signed release of Korvan: the game built with the given version, update endpoint and
# update key, laid out as Korvan.app with its desktop icons, packed as
# DIR/Korvan-V-PLATFORM.app.tar.gz (PLATFORM the build's update platform key, such as
# linux-x86_64 or linux-aarch64), signed with minisign with the trusted comment "Korvan V PLATFORM"
# that the game checks against the version it is offered, and described in DIR/latest.json for
# the update server.
# The build folder, build-release/ in the source tree, is reused by the next release.
set -euo pipefail

usage() {
    cat >&2 <<'EOF'
usage: tools/release.sh --version V --secret-key FILE --public-key FILE --endpoint URL
                        --base-url URL --out DIR [--ca-file FILE]
  --version V         the version built in, e.g. 0.1.14
  --secret-key FILE   the minisign secret key that signs the archive
  --public-key FILE   its minisign public-key file, built into the game
  --endpoint URL      the https address of latest.json the game checks
  --base-url URL      the address the archive is served from
  --out DIR           where the archive, its signature and latest.json are written
  --ca-file FILE      a CA the game trusts besides the system's (tests only)
EOF
    exit 2
}

top=$(cd "$(dirname "$0")/.." && pwd)
version='' secret_key='' public_key='' endpoint='' base_url='' out='' ca_file=''
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
        --version) version=$2 ;;
        --secret-key) secret_key=$2 ;;
        --public-key) public_key=$2 ;;
        --endpoint) endpoint=$2 ;;
        --base-url) base_url=$2 ;;
        --out) out=$2 ;;
        --ca-file) ca_file=$2 ;;
        *) usage ;;
    esac
    shift 2
done
for required in "$version" "$secret_key" "$public_key" "$endpoint" "$base_url" "$out"; do
    [ -n "$required" ] || usage
done

fail() { echo "release.sh: $*" >&2; exit 1; }

[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]*)?$ ]] ||
    fail "not a version: $version"
[ -r "$secret_key" ] || fail "cannot read the secret key $secret_key"
[ -r "$public_key" ] || fail "cannot read the public key $public_key"
if [ -n "$ca_file" ]; then
    [ -r "$ca_file" ] || fail "cannot read the CA file $ca_file"
    ca_file=$(cd "$(dirname "$ca_file")" && pwd)/$(basename "$ca_file")
fi

# A JSON string literal of $1.
json_string() {
    local text=$1
    [[ $text != *[[:cntrl:]]* ]] || fail "a control character in: $text"
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    printf '"%s"' "$text"
}

build=$top/build-release
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_WERROR=ON \
    -DKORVAN_VERSION="$version" \
    -DKORVAN_UPDATE_ENDPOINT="$endpoint" \
    -DKORVAN_UPDATE_PUBLIC_KEY="$(base64 -w0 "$public_key")" \
    -DKORVAN_UPDATE_EXTRA_CA_FILE="$ca_file" >/dev/null
cmake --build "$build" --target korvan desktop_icons -j "$(nproc)" >/dev/null
# The machine the build targets, as the game names itself in the manifest.
platform=$(cat "$build/update-platform-key")
[[ $platform =~ ^[a-z0-9_]+-[a-z0-9_]+$ ]] || fail "no platform key in $build/update-platform-key"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The bundle carries the game without its debugging information.
mkdir "$work/stripped"
strip -o "$work/stripped/korvan" "$build/korvan"
cp -R "$build/icons" "$work/stripped/icons"
"$top/tools/make_bundle.sh" "$work/stripped" "$work/bundle" >/dev/null

mkdir -p "$out"
archive_name=Korvan-$version-$platform.app.tar.gz
archive=$out/$archive_name
tar -czf "$archive" -C "$work/bundle" Korvan.app
rm -f "$archive.minisig"
minisign -S -s "$secret_key" -m "$archive" -x "$archive.minisig" \
    -t "Korvan $version $platform" >/dev/null
# The key built in must accept what was signed.
minisign -V -q -p "$public_key" -m "$archive" -x "$archive.minisig" >/dev/null ||
    fail "the public key does not verify the archive signed with the secret key"

signature=$(base64 -w0 "$archive.minisig")
cat >"$out/latest.json" <<EOF
{
  "version": $(json_string "$version"),
  "notes": $(json_string "Korvan $version"),
  "pub_date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "platforms": {
    "$platform": {
      "url": $(json_string "${base_url%/}/$archive_name"),
      "signature": "$signature"
    }
  }
}
EOF
echo "$archive"
echo "$out/latest.json"
