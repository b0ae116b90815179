# Sourced: a private Xvfb display, with a window manager when asked (Wine waits
# about 2 s on every window hide without one).
#   display_start [--window-manager]   starts them and exports DISPLAY; the screen
#                                      is $display_size (default 1024x768)
#   display_stop                       ends them
display_pids=()
display_start() {
    local display= n
    for n in $(seq 91 150); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
    done
    [[ -n "$display" ]] || { echo "no free X display" >&2; return 1; }
    Xvfb ":$display" -screen 0 "${display_size:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
    display_pids+=($!)
    export DISPLAY=":$display"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; return 1; }
    if [[ "${1:-}" == "--window-manager" ]]; then
        openbox >/dev/null 2>&1 &
        display_pids+=($!)
        sleep 0.5
    fi
}

display_stop() {
    local pid
    for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    display_pids=()
}
