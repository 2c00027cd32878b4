# Sourced by the scripts that run the real program on a virtual display of their own.

# Starts Xvfb at the given size (e.g. 1280x800) on a free display and exports DISPLAY; its process id
# is appended to the array named by the second argument, so that the caller's clean-up ends it.
start_virtual_display() {
    local size=$1 number
    local -n _display_pids=$2
    exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -noreset 2>/dev/null)
    _display_pids+=($!)
    read -r -t 30 number <&3 || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$number
}

# Prints the window id of the program's main window (the wide "Mnemora" window) once it shows; fails
# after about two minutes.
wait_for_main_window() {
    local id width
    for _ in $(seq 1 120); do
        for id in $(xdotool search --onlyvisible --name '^Mnemora$' 2>/dev/null); do
            width=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
            if [ "${width:-0}" -ge 1000 ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 1
    done
    echo "the main window did not show" >&2
    return 1
}
