#!/usr/bin/env bash
# Prints the game window's memory (PSS) in the room with the radio off and then playing, under
# Xvfb with SDL's disk audio output, over a save file that owns the radio. The radio's tracks are
# streamed, so its music must cost little more than its decoder: the script fails when the
# difference exceeds LIMIT_MB. Each figure is the median of SAMPLES readings a second apart. The
# loudness (RMS of the 16-bit samples) written to the disk output over each span shows that the
# radio was heard: the room's rain alone, then the rain with the music.
# Usage: radio_memory.sh [BUILD_DIR] [SAMPLES] [LIMIT_MB]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
samples=${2:-5}
limit=${3:-10}

run() {
    source "$top/tests/e2e/e2e_lib.sh"
    export SDL_AUDIODRIVER=disk
    export SDL_DISKAUDIOFILE=$work/audio.raw

    pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
    # median_pss: the median of $samples PSS readings of the game, in kB.
    median_pss() {
        local readings=()
        for _ in $(seq "$samples"); do
            readings+=("$(pss_kb "$korvan_pid")")
            sleep 1
        done
        printf '%s\n' "${readings[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
    }
    click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

    mkdir -p "$work/data-radio/com.korvan.app"
    echo '{"stamina": 80, "purchasedItems": ["radio"]}' \
        >"$work/data-radio/com.korvan.app/save-data.json"
    launch "$build/korvan" radio
    press_start
    click 85 178  # [ROOM]
    sleep 3
    local off on off_from off_to on_from on_to
    off_from=$(stat -c %s "$SDL_DISKAUDIOFILE")
    off=$(median_pss)
    off_to=$(stat -c %s "$SDL_DISKAUDIOFILE")
    click 95 105  # the radio: its noise, then a track
    sleep 6
    on_from=$(stat -c %s "$SDL_DISKAUDIOFILE")
    on=$(median_pss)
    on_to=$(stat -c %s "$SDL_DISKAUDIOFILE")
    awk -v off="$off" -v on="$on" 'BEGIN {
        printf "radio off   %7.1f MB\nradio on    %7.1f MB\ndifference  %7.1f MB\n",
               off / 1024, on / 1024, (on - off) / 1024 }'
    kill -0 "$korvan_pid" || fail "the game ended while the radio played"
    python3 - "$SDL_DISKAUDIOFILE" "$off_from" "$off_to" "$on_from" "$on_to" <<'PY' ||
import array, math, sys
path, spans = sys.argv[1], [int(v) // 2 * 2 for v in sys.argv[2:]]
def rms(start, end):
    with open(path, "rb") as f:
        f.seek(start)
        samples = array.array("h", f.read(end - start))
    return math.sqrt(sum(v * v for v in samples) / max(1, len(samples)))
off, on = rms(spans[0], spans[1]), rms(spans[2], spans[3])
print(f"loudness    {off:7.0f} off, {on:.0f} on")
sys.exit(0 if on > 1.2 * off else 1)
PY
        fail "the radio was not heard"
    close_korvan
    [ $((on - off)) -le $((limit * 1024)) ] || fail "the radio costs more than $limit MB"
}
export -f run
export build samples limit top
"$top/tests/e2e/with_display.sh" bash -c run
