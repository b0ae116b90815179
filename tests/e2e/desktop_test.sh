#!/usr/bin/env bash
# The real Qt program under Xvfb, driven with xdotool as a user would, through
# the shared scenario (scenario.sh): another X client holds NumLock+F5, keys
# pressed while other clients have the focus, the chooser, the save dialog,
# the menu, undo, a full disk, import and dropped files, compared byte for byte.
# A fourth argument runs another part instead: "recovery" (kills and restarts,
# a state folder that takes no copy) or "instances" (two programs at once).
set -euo pipefail
program=$1
key_holder=$2
xdnd_drop=$3
part=${4:-scenario}
# Two instances' windows lie on each other: the window manager raises the one
# that is activated.
[[ $part == instances ]] && display_options=--window-manager

work=$(mktemp -d)
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/driver.sh"
source "$here/qt_frontend.sh"
export_file="$work/export.txt"

fe_check_frame() {
    local width height
    eval "$(xdotool getwindowgeometry --shell "$main")"
    [[ $WIDTH -eq 567 && $HEIGHT -eq 483 ]] || fail "client area is ${WIDTH}x${HEIGHT}"
    [[ $X -eq $(((1024 - 567) / 2)) && $Y -eq $(((768 - 483) / 2)) ]] || fail "not centred: $X,$Y"
}
fe_key_for_no() { xdotool key Escape; }
fe_confirm_replace() {
    window_named "bestitem.ini" >/dev/null || true
    settle 1
    xdotool key alt+y
}
fe_program_folder() { dirname "$program"; }
fe_break_state_folder() {  # plain files where the folders should be
    rm -rf "$work/state" "$work/tmp"
    : >"$work/state"
    : >"$work/tmp"
}
fe_held_key_reaches_window() { true; }
other=
fe_focus_other() {
    if [[ -z "$other" ]]; then
        xmessage -geometry +0+0 "another program" &
        pids+=($!)
        other=$(window_named "xmessage") || fail "no other client window"
    fi
    xdotool windowfocus --sync "$other"
    settle 0.3
}
fe_hold_f5() {
    "$key_holder" FFC2 10 >"$work/holder.out" &
    holder_pid=$!
    pids+=($holder_pid)
    for _ in $(seq 50); do grep -q ready "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
    grep -q ready "$work/holder.out" || fail "the key holder did not start"
}
fe_release_f5() {
    kill "$holder_pid"
    wait "$holder_pid" 2>/dev/null || true
}
fe_drop() {
    "$xdnd_drop" "$main" $((origin_x + 200)) $((origin_y + 150)) "$@" >/dev/null ||
        fail "the drop did not go through"
}

fe_key_for_yes() { xdotool key alt+y; }

source "$here/$part.sh"
echo "e2e ($part): all steps passed"
