# Sourced by the tests of the real binary. Prints the id of the visible window named "Korvan"
# once it shows, or nothing after about ten seconds.
korvan_window() {
    local id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name '^Korvan$' 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && break
        sleep 0.05
    done
    echo "$id"
}
