# Sourced: a private Xvfb display, with a window manager when asked (Wine waits
# about 2 s on every window hide without one).
#   display_start [--window-manager]   starts them and exports DISPLAY; the screen
#                                      is $display_size (default 1024x768)
#   display_stop                       ends them
display_pids=()
display_start() {
    local n server=
    for n in $(seq 91 150); do
        [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] || continue
        Xvfb ":$n" -screen 0 "${display_size:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
        server=$!
        export DISPLAY=":$n"
        for _ in $(seq 100); do
            kill -0 "$server" 2>/dev/null || break
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        # Answered by our own server, not by one that is going away on that number.
        if kill -0 "$server" 2>/dev/null && xdpyinfo >/dev/null 2>&1; then
            display_pids+=($server)
            break
        fi
        kill "$server" 2>/dev/null || true
        server=
    done
    [[ -n "$server" ]] || { echo "Xvfb did not start" >&2; return 1; }
    if [[ "${1:-}" == "--window-manager" ]]; then
        openbox >/dev/null 2>&1 &
        display_pids+=($!)
        sleep 0.5
    fi
}

# Returns once the servers have gone, so that the next display_start finds
# their numbers free rather than half taken.
display_stop() {
    local pid
    for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${display_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    display_pids=()
}
