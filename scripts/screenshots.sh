#!/usr/bin/env bash
# Makes the README's pictures from the real program on a virtual display of its own (Xvfb, 1280x800,
# with openbox when installed): docs/main-window.png, the card-set list of a learner with one set of
# real words, and docs/study-screen.png, that set's first card in the study screen. Builds first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" >/dev/null
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
done

home=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

# A learner who has used the program before: language, data folder and first-start pages done.
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Mnemora" "$home/ZorvekData"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Settings]\nUserLang=Afrikaans\n[Setting]\nDataPath=%s/ZorvekData/\nTakeTourAtStartup=No\n' "$home" \
    >"$XDG_CONFIG_HOME/Mnemora/Mnemora.ini"
"$root/build/tools/seed_cards/seed_cards" --data "$home/ZorvekData" --example >/dev/null

source "$root/scripts/virtual-display.sh"
start_virtual_display 1280x800 pids
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
fi
unset MNEMORA_PROGRAM_DIR QT_QPA_PLATFORM
# No update is looked for: nothing answers on port 9.
MNEMORA_UPDATE_INFO_URL=http://127.0.0.1:9/ QTWEBENGINE_DISABLE_SANDBOX=1 \
    "$root/build/Mnemora/Mnemora" >"$home/program.log" 2>&1 &
pids+=($!)

# Waits until the screen has stopped changing for two looks in a row (the busy picture turns, so a
# screen that still loads never settles), at most about two minutes.
settle() {
    local last="" now looks=0
    for _ in $(seq 1 120); do
        sleep 1
        now=$(import -window root rgb:- 2>/dev/null | md5sum)
        if [ "$now" = "$last" ]; then
            looks=$((looks + 1))
            [ $looks -ge 2 ] && return 0
        else
            looks=0
        fi
        last=$now
    done
    echo "screenshots.sh: the screen did not settle" >&2
    return 1
}

main=$(wait_for_main_window)
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
# The notices of a first day come one after another, a moment after the list (the button a notice
# points at blinks, so the screen settles only without them): each goes with a click on its close box,
# until none has come for ten seconds.
quiet=0
while [ $quiet -lt 10 ]; do
    sleep 1
    notice=""
    # A notice has no title of its own that a search by name finds: all the program's windows but the
    # main one.
    for id in $(xdotool search --onlyvisible --class '^Mnemora$' 2>/dev/null); do
        [ "$id" = "$main" ] || notice=$id
    done
    if [ -z "$notice" ]; then
        quiet=$((quiet + 1))
        continue
    fi
    quiet=0
    # Its close box, red, is at its top right or top left, by the side its arrow points from.
    eval "$(xdotool getwindowgeometry --shell "$notice")"
    for x in $((X + WIDTH - 3)) $((X + 2)); do
        if import -window root -crop "1x1+$x+$((Y + 10))" txt:- 2>/dev/null | grep -q 'srgb(220,40,40)'; then
            xdotool mousemove "$x" $((Y + 10)) click 1
            break
        fi
    done
done
xdotool mousemove 640 1 # away from the list, so that no row shows the mouse over it
settle
mkdir -p "$root/docs"
import -window root "$root/docs/main-window.png"

# The learner's set is the first row: chosen, opened, and studied with Enter ("Start Now").
xdotool mousemove --window "$main" 640 85 click 1
sleep 1
xdotool key Return
settle
xdotool key Return
settle
xdotool mousemove --window "$main" 640 500
settle
import -window root "$root/docs/study-screen.png"
echo "Made $root/docs/main-window.png and $root/docs/study-screen.png"
