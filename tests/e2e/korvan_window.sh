# Sourced by the tests and benchmarks of the real binary. window_named TITLE SECONDS prints the
# id of the visible window titled exactly TITLE, or nothing after about SECONDS; korvan_window
# the game's, waiting up to ten seconds.
window_named() {
    local id=""
    for _ in $(seq $(($2 * 20))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && break
        sleep 0.05
    done
    echo "$id"
}
korvan_window() { window_named Korvan 10; }
