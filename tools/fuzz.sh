#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ and runs each for
# SECONDS (default 20) on a copy of its seed corpus in tests/fuzz/corpus/. Fails on the first
# finding: the input that caused it is kept in build-fuzz/fuzz-runs/<target>/.
set -euo pipefail
seconds=${1:-20}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
export CCACHE_BASEDIR="$top"

# -O1 with assertions kept, as libFuzzer builds usually are.
cmake -S "$top" -B "$build" -G Ninja -DKORVAN_FUZZ=ON -DKORVAN_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_FLAGS_FUZZ="-O1 -g" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g" >/dev/null
cmake --build "$build" -j2 --target korvan_fuzzers

runs="$build/fuzz-runs"
rm -rf "$runs"
for corpus in "$top"/tests/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    work="$runs/$target"
    mkdir -p "$work/corpus"
    cp "$corpus"/* "$work/corpus/"
    options=()
    case $target in
    store_file | tag_file | dialogue_file | update_manifest)
        options+=(-dict="$top/tests/fuzz/json.dict")
        ;;
    esac
    echo "== fuzzing $target for ${seconds} s"
    # A single input taking 10 s or 2 GB counts as a finding too.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/" "${options[@]}" "$work/corpus" >"$work/log" 2>&1; then
        tail -n 60 "$work/log" >&2
        echo "fuzz_$target found a fault; the input is in $work/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$work/log" | sed "s/^/$target /"
done
