#!/usr/bin/env bash
# Memory of a study run on a large card set, run by hand: the real program on a virtual display of its
# own, a data folder with the default card sets and one set of 100,000 cards (tools/seed_cards), the set
# opened and "Start Now" pressed as the whole-program test does; then the resident memory of the program
# and of every process it started (the web engine's) is added up. Everything lives in a temporary HOME.
#
#   bench/memory_study.sh [build folder]        (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cards=${CARDS:-100000}

work=$(mktemp -d)
display_pids=()
program_pid=""
finish() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Mnemora" "$work/ZorvekData/J"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/Mnemora/Mnemora.ini" <<INI
[Setting]
DataPath=$work/ZorvekData/
TakeTourAtStartup=No

[Settings]
UserLang=Afrikaans
User_Display_Language=English
INI

echo "seeding $cards cards..."
"$build/tools/seed_cards/seed_cards" --data "$work/ZorvekData" --sets 1 --cards "$cards"

source "$root/scripts/virtual-display.sh"
start_virtual_display 1280x800 display_pids
export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 MNEMORA_UPDATE_INFO_URL=http://127.0.0.1:9/none

"$build/Mnemora/Mnemora" >"$work/program.log" 2>&1 &
program_pid=$!

main=$(wait_for_main_window)
sleep 5

# The seeded set is the last of the list: Page Down to it, Enter opens it, Enter again starts the run.
xdotool mousemove 640 100 click 1
xdotool windowfocus --sync "$main" key --delay 150 Next Next Next Next Next
sleep 1
xdotool key Return
sleep 5
xdotool key Return
sleep 20

total=0
shared=0
for status in /proc/[0-9]*/environ; do
    [ -r "$status" ] || continue
    pid=${status#/proc/}; pid=${pid%/environ}
    [ "$pid" = "${display_pids[0]}" ] && continue
    if tr '\0' '\n' 2>/dev/null <"$status" | grep -qx "HOME=$work"; then
        rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        # The web engine's processes share much of their memory: each counts its share (PSS).
        pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
        printf '%8s kB resident, %8s kB own share  %s\n' "${rss:-0}" "${pss:-0}" \
            "$(tr '\0' ' ' <"/proc/$pid/cmdline" | cut -c1-60)"
        total=$((total + ${rss:-0}))
        shared=$((shared + ${pss:-0}))
    fi
done
echo "window title: $(xdotool getwindowname "$main")"
echo "resident memory, shared pages counted once (PSS): $((shared / 1024)) MB (target: at most 400 MB)"
echo "resident memory, each process counted whole (RSS): $((total / 1024)) MB"
