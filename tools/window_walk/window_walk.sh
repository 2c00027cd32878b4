#!/usr/bin/env bash
# window_walk.sh WALK PROGRAM_FOLDER [--pictures FOLDER] [SIZE:LANGUAGE ...]
#   Runs the window walk (WALK, the built window_walk) on a virtual display of its own with a window
#   manager, once for each screen size and display language given (default: 1600x1000 and 1024x768, each
#   in English and Arabic). With --pictures, the PNGs go to FOLDER/<size>-<language>/. Exit code 0 when
#   every walk found nothing; otherwise the highest exit code of the walks.
set -uo pipefail
walk=$1
program=$2
shift 2
pictures=""
if [ "${1:-}" = "--pictures" ]; then
    pictures=$2
    shift 2
fi
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(1600x1000:English 1600x1000:Arabic 1024x768:English 1024x768:Arabic)
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "window_walk.sh: $tool is missing" >&2; exit 2; }
done

pids=()
runtime=$(mktemp -d)
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

# A sound server with a silent sink and source, when there is one, so that the recording window records.
if command -v pulseaudio >/dev/null; then
    XDG_RUNTIME_DIR=$runtime HOME=$runtime pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm \
        --load=module-null-sink --load="module-native-protocol-unix socket=$runtime/sound" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
        [ -S "$runtime/sound" ] && break
        sleep 0.1
    done
    [ -S "$runtime/sound" ] && export PULSE_SERVER=unix:$runtime/sound
fi

worst=0
for run in "${runs[@]}"; do
    size=${run%%:*}
    language=${run##*:}
    # Xvfb names its display on the descriptor once it is ready.
    exec 3< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -noreset 2>/dev/null)
    server=$!
    pids+=("$server")
    if ! read -r -t 60 number <&3; then
        echo "window_walk.sh: Xvfb did not start" >&2
        exit 2
    fi
    exec 3<&-
    export DISPLAY=:$number
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    pids+=("$wm")
    arguments=(--program "$program" --language "$language")
    [ -z "$pictures" ] || arguments+=(--pictures "$pictures/$size-$language")
    echo "window_walk.sh: $size $language"
    # The walk waits for the window manager's frames itself.
    env -u QT_QPA_PLATFORM QTWEBENGINE_DISABLE_SANDBOX=1 "$walk" "${arguments[@]}"
    code=$?
    [ $code -le $worst ] || worst=$code
    kill "$wm" "$server" 2>/dev/null
    wait "$wm" "$server" 2>/dev/null
done
exit $worst
