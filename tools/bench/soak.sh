#!/usr/bin/env bash
# Soaks the game half in the headless runner: a seeded random session of HOURS virtual hours
# (typing, encounters, the shop, the room with its power cell, radio and mini-game, the
# settings), with the picture drawn after every DRAW_EVERY-th frame as the window draws it,
# over a save that starts with money to spend. Prints the runner's resident size at every
# virtual hour, what the session did and how long it took, and fails when the run does not
# reach its end with status 0, when the save file at the end is not a valid store file whose
# balance is the starting one plus the logged battle changes minus the logged purchases, or
# when the resident size grows by LIMIT_KB or more from hour 2 to the last hour.
# Usage: soak.sh [HOURS] [SEED] [BUILD_DIR] [DRAW_EVERY]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
hours=${1:-72}
seed=${2:-1}
build=${3:-$top/build}
draw_every=${4:-1}
limit_kb=1024
start_currency=300000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/com.korvan.app"
echo "{\"currency\": $start_currency}" >"$work/data/com.korvan.app/save-data.json"

"$build/korvan-sim" --soak-script "$seed" "$hours" >"$work/script.txt"
started=$(date +%s.%N)
status=0
"$build/korvan-sim" --seed "$seed" --data-dir "$work/data" --script "$work/script.txt" \
    --draw-every "$draw_every" --memory-every-hour >"$work/events.jsonl" || status=$?
finished=$(date +%s.%N)
awk -v h="$hours" -v s="$started" -v f="$finished" -v n="$draw_every" 'BEGIN {
    printf "%s virtual hours, drawn every %s frame(s), in %.0f s of real time\n", h, n, f - s }'
if [ "$status" -ne 0 ]; then
    echo "soak: korvan-sim ended with status $status" >&2
    exit 1
fi

python3 - "$work/events.jsonl" "$work/data/com.korvan.app/save-data.json" \
    "$hours" "$start_currency" "$limit_kb" <<'PY'
import json, math, sys

events_path, save_path = sys.argv[1], sys.argv[2]
hours, start_currency, limit_kb = float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
# The shop's prices.
PRICES = {"power_cell": 500, "radio": 1000, "pc": 250000, "doll": 300, "figure": 1000,
          "skateboard": 3000}
failures = []

events = [json.loads(line) for line in open(events_path)]

memory = [e for e in events if e["event"] == "memory"]
print("hour  RSS (kB)")
for e in memory:
    print(f"{e['hour']:4}  {e['rssKb']}")
if [e["hour"] for e in memory] != list(range(1, math.floor(hours) + 1)):
    failures.append("a resident size is missing for some hour")
by_hour = {e["hour"]: e["rssKb"] for e in memory}
if len(memory) >= 2 and 2 in by_hour:
    growth = memory[-1]["rssKb"] - by_hour[2]
    print(f"growth from hour 2 to hour {memory[-1]['hour']}: {growth} kB")
    if growth >= limit_kb:
        failures.append(f"the resident size grew by {growth} kB")

snapshots = [e for e in events if e["event"] == "snapshot"]
if not snapshots or snapshots[-1]["t"] < hours * 3600000:
    failures.append("the session ended before its last line")

# Money: every battle's change and every purchase, as the store logged them.
battles = [e for e in events if e["event"] == "battle"]
purchases = {item: 0 for item in PRICES}
cells_used = 0
cells, owned = 0, []
last_written = {}
for e in events:
    if e["event"] != "store":
        continue
    last_written[e["key"]] = e["value"]
    if e["key"] == "itemQuantities":
        count = (e["value"] or {}).get("power_cell", 0)
        if count > cells:
            purchases["power_cell"] += count - cells
        else:
            cells_used += cells - count
        cells = count
    elif e["key"] == "purchasedItems":
        for item in e["value"] or []:
            if item not in owned:
                purchases[item] += 1
        owned = list(e["value"] or [])
spent = sum(PRICES[item] * count for item, count in purchases.items())
won = sum(1 for e in battles if e["won"])
expected = start_currency + sum(e["change"] for e in battles) - spent

save = json.load(open(save_path))
KEYS = {"stamina", "currency", "soundEnabled", "volume", "alwaysOnTop", "purchasedItems",
        "itemQuantities", "tetrisHighScore"}
if set(save) != KEYS:
    failures.append(f"the save file holds {sorted(save)}")
else:
    valid = (isinstance(save["stamina"], (int, float)) and 0 <= save["stamina"] <= 100
             and isinstance(save["currency"], int) and save["currency"] >= 0
             and isinstance(save["soundEnabled"], bool) and isinstance(save["alwaysOnTop"], bool)
             and isinstance(save["volume"], (int, float)) and 0 <= save["volume"] <= 1
             and all(item in PRICES for item in save["purchasedItems"])
             and len(set(save["purchasedItems"])) == len(save["purchasedItems"])
             and all(isinstance(v, int) and v >= 0 for v in save["itemQuantities"].values())
             and isinstance(save["tetrisHighScore"], int) and save["tetrisHighScore"] >= 0)
    if not valid:
        failures.append(f"the save file is not valid: {save}")
    if save["currency"] != expected:
        failures.append(f"the saved balance is {save['currency']}, the log makes it {expected}")
    # The file holds what the store last logged for every key it wrote.
    for key, value in last_written.items():
        if save.get(key) != value:
            failures.append(f"the saved {key} is {save.get(key)}, the log's last is {value}")

states = {e["state"] for e in events if e["event"] == "state"}
sounds = [e for e in events if e["event"] == "sound" and e.get("action") in ("play", "loop")]
radio = sum(1 for e in sounds if "/radio/bgm" in e["path"])
settings = {key: sum(1 for e in events if e["event"] == "store" and e["key"] == key)
            for key in ("soundEnabled", "volume", "alwaysOnTop", "tetrisHighScore")}
print(f"battles {len(battles)} ({won} won), balance {start_currency} -> {save.get('currency')}")
print("purchases " + ", ".join(f"{item} {n}" for item, n in purchases.items()) +
      f"; power cells used {cells_used}; radio tracks {radio}")
print("settings saved " + ", ".join(f"{key} {n}" for key, n in settings.items()))
print(f"states seen {sorted(states)}; final {json.dumps(snapshots[-1] if snapshots else None)}")
# The session must have gone through the parts it is meant to soak.
for part in ("ACTIVE", "DIALOGUE_SCENE", "BATTLE_SCENE", "ROOM_SCENE", "SHOP_SCENE"):
    if part not in states:
        failures.append(f"the session never reached {part}")
if not battles or not sum(purchases.values()) or not settings["volume"]:
    failures.append("the session had no battle, no purchase or no volume change")

for failure in failures:
    print("soak: " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
