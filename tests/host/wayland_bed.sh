# Sourced by the Wayland test beds: a work folder an unprivileged user owns (sway refuses to
# run as root, so root hands everything to `nobody`), that user's runtime folder, and the
# measurement of typing against the game's log. The caller sets `korvan` and defines
# `compositor_log` (what to show on failure).
work=$(mktemp -d)
chmod 755 "$work"
runtime=$work/runtime
mkdir -m 700 "$runtime" "$work/data"
log=$work/korvan.log
# The processes started in the background, by their own ids, stopped last first (the game,
# then the compositor, whose XWayland and clients end with it). Children are added with
# `pids+=($!)`; a process that is not a child of this script, with `adopt PID`, which notes its
# start time, so that an id reused after it ended is never stopped.
pids=()
declare -A started=()
adopt() {
    [ -n "$1" ] || fail "a process to stop at the end was not found"
    pids+=("$1")
    started[$1]=$(ps -o lstart= -p "$1" || true)
}
cleanup() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        if [ -n "${started[$pid]+set}" ] && [ "$(ps -o lstart= -p "$pid" || true)" != "${started[$pid]}" ]; then
            continue
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$log" ] && { echo "--- game log" >&2; cat "$log" >&2; }
    compositor_log >&2 || true
    exit 1
}

# "${as_user[@]}" COMMAND...: runs COMMAND as the unprivileged user with its runtime folder;
# setpriv and env replace themselves, so a command started in the background keeps its id.
as_user=(env HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work" "$runtime" "$work/data"
    as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "${as_user[@]}")
fi

# start_game ENV...: the game as that user, with ENV added, its log in $log.
start_game() {
    "${as_user[@]}" "$@" KORVAN_LOG=debug KORVAN_SCALE=1 SDL_AUDIODRIVER=dummy \
        SDL_VIDEODRIVER=x11 XDG_DATA_HOME="$work/data" "$korvan" >"$log" 2>&1 &
    pids+=($!)
}

# Milliseconds.
now() { date +%s%3N; }

# wait_for PATTERN SECONDS: waits until the log has a line matching PATTERN.
wait_for() {
    local end=$(($(now) + $2 * 1000))
    until grep -q "$1" "$log" 2>/dev/null; do
        [ "$(now)" -gt "$end" ] && return 1
        sleep 0.02
    done
}

last_activity() { grep -o 'activity-changed [a-z]*' "$log" | tail -n1; }

# measure_typing COMMAND...: once the game stands (the compositor's own start may count as
# input), runs the typing COMMAND and checks that the game announces true within 1.5 s of its
# start and false 1 to 4 s after its end; prints the figures.
measure_typing() {
    local end=$(($(now) + 10000))
    until [ "$(last_activity)" = "activity-changed false" ]; do
        [ "$(now)" -gt "$end" ] && fail "activity announced with nobody typing"
        sleep 0.02
    done
    local base start typed seen stopped
    base=$(wc -l <"$log")
    since_typing() { tail -n "+$((base + 1))" "$log"; }
    start=$(now)
    "$@" &
    local typist=$!
    end=$((start + 5000))
    until since_typing | grep -q 'activity-changed true'; do
        [ "$(now)" -gt "$end" ] && fail "typing into the native window was not seen"
        sleep 0.02
    done
    seen=$(now)
    wait "$typist" || fail "the typing command failed"
    typed=$(now)
    end=$((typed + 6000))
    until since_typing | sed -n '/activity-changed true/,$p' | grep -q 'activity-changed false'; do
        [ "$(now)" -gt "$end" ] && fail "activity never ended"
        sleep 0.02
    done
    stopped=$(now)
    local walk_after=$((seen - start)) stop_after=$((stopped - typed))
    echo "walking $walk_after ms after the first key, standing $stop_after ms after the last"
    [ "$walk_after" -lt 1500 ] || fail "walking only $walk_after ms after the first key"
    [ "$stop_after" -gt 1000 ] && [ "$stop_after" -lt 4000 ] ||
        fail "standing $stop_after ms after the last key"
}
