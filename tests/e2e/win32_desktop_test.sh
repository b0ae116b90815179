#!/usr/bin/env bash
# The Windows program under Wine in Xvfb with openbox, driven with xdotool as a
# user would, through the shared scenario (scenario.sh): another Windows program
# holds F5, the shell's folder browser, the common save dialog, the menu, undo,
# a full disk, import and dropped files, compared byte for byte. Wine delivers
# hot keys only while one of its own windows has the focus, so "another program"
# is a Wine window too.
# A third argument runs another part instead: "recovery" (kills and restarts,
# a state folder that takes no copy) or "instances" (two programs at once).
set -euo pipefail
program=$1
key_holder=$2
part=${3:-scenario}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/driver.sh"
step "fresh Wine prefix"
source "$here/win32_frontend.sh"
export_file="$HOME/export-gbk.txt"

# The X client that drops files is built here, for Linux.
g++ -O1 -o "$work/xdnd_drop" "$source_dir/tests/e2e/xdnd_drop.cpp" -lxcb ||
    fail "cannot build the drop helper"
cp "$key_holder" "$work/key_holder.exe"

# The client area as drawn, 567x483, in Wine's sizing frame.
fe_check_frame() {
    [[ $frame_width -eq 575 && $frame_height -eq 510 ]] || fail "the window is ${frame_width}x${frame_height}"
    [[ $frame_x -eq $(((1024 - 575) / 2)) && $frame_y -eq $(((768 - 510) / 2)) ]] ||
        fail "not centred: $frame_x,$frame_y"
}
fe_key_for_no() { xdotool key n; }
fe_confirm_replace() {
    settle 1
    xdotool key Return  # "是": replace the existing file
}
fe_program_folder() { echo "$work"; }
fe_held_key_reaches_window() { false; }
fe_focus_other() {
    xdotool windowactivate --sync "$holder" 2>/dev/null || xdotool windowfocus --sync "$holder"
    settle 0.3
}
fe_hold_f5() {
    (cd "$work" && /usr/lib/wine/wine64 "$work/key_holder.exe" >"$work/holder.out" 2>&1) &
    pids+=($!)
    for _ in $(seq 100); do grep -q ready "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
    grep -q ready "$work/holder.out" || fail "the key holder did not start"
    holder=$(window_named "key holder") || fail "no key holder window"
}
fe_release_f5() {
    fe_focus_other
    xdotool key u
    for _ in $(seq 50); do grep -q released "$work/holder.out" && break; sleep 0.1; done
    grep -q released "$work/holder.out" || fail "the holder did not let F5 go"
}
fe_drop() {
    "$work/xdnd_drop" "$main" $((origin_x + 200)) $((origin_y + 150)) "$@" >/dev/null ||
        fail "the drop did not go through"
}

fe_key_for_yes() { xdotool key y; }
# Plain files where the state folder and its fallback in the temporary folder should be.
fe_break_state_folder() {
    local user_folder user
    for user_folder in "$WINEPREFIX"/drive_c/users/*; do
        user=$(basename "$user_folder")
        [[ $user == Public ]] && continue
        rm -rf "$user_folder/AppData/Local/bestitem-tool"
        : >"$user_folder/AppData/Local/bestitem-tool"
        for temporary in "$user_folder/AppData/Local/Temp" "$user_folder/Temp"; do
            mkdir -p "$temporary"
            rm -rf "$temporary/bestitem-tool-$user"
            : >"$temporary/bestitem-tool-$user"
        done
    done
}

source "$here/$part.sh"
echo "e2e (Windows, $part): all steps passed"
