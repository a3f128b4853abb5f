# Shared by the update tests: a local HTTPS update server with its test CA, a throwaway
# signing key, and releases made by tools/release.sh against them. Needs e2e_lib.sh, and $top
# and $update_server set.

# Starts the server on $work/site; its address in $base_url.
start_update_server() {
    mkdir -p "$work/site"
    "$update_server" "$work/tls" "$work/site" >"$work/server.out" 2>"$work/server.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [ -s "$work/server.out" ] && break
        sleep 0.1
    done
    base_url=$(head -n1 "$work/server.out")
    [ -n "$base_url" ] || fail "the update server did not start"
    minisign -G -W -p "$work/update.pub" -s "$work/update.key" >/dev/null
}

# Makes release VERSION into folder OUT, checking for updates at ENDPOINT (the server's
# latest.json by default). Usage: release VERSION OUT [ENDPOINT]
release() {
    "$top/tools/release.sh" --version "$1" --secret-key "$work/update.key" \
        --public-key "$work/update.pub" --endpoint "${3:-$base_url/latest.json}" \
        --base-url "$base_url" --out "$2" --ca-file "$work/tls/ca.pem" >>"$work/release.log" 2>&1 ||
        fail "release.sh --version $1 failed: $(tail -5 "$work/release.log")"
}
