#!/usr/bin/env bash
# The Windows program under Wine in Xvfb, driven with xdotool as a user would:
# load a GBK export through the shell's folder browser, select rows with the
# keyboard, press F2, F5 and F9, save through the common save dialog and compare
# bytes, load again, save to a full disk, close with Esc.
# Wine delivers hot keys only while one of its own windows has the focus, so the
# keys are pressed with the program's window in front.
set -euo pipefail
program=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
source "$(dirname "$0")/lib.sh"
source "$source_dir/scripts/wine-env.sh"
start_display --window-manager
on_exit+=(wine_env_stop)

# The browser's tree starts at the desktop, which Wine links to $HOME: the
# fixture lies there, so the keyboard reaches it in one step.
export HOME="$work/home"
mkdir -p "$HOME"
step "fresh Wine prefix"
wine_env_start "$work/prefix"
printf '1;\xb3\xa4\xbd\xa3;x\r\n2;\xb6\xdc\xc5\xc6;y\r\n3;Helm;z\r\n' >"$HOME/export-gbk.txt"

log="$work/events.log"
: >"$log"
seen=0
# Waits for a line of the program's event log matching $1 (an extended regex)
# among the lines written since the last event waited for.
wait_for_event() {
    local at
    for _ in $(seq "${2:-100}"); do
        at=$(tail -n +$((seen + 1)) "$log" | grep -n -m 1 -E "$1" | cut -d: -f1 || true)
        if [[ -n "$at" ]]; then
            seen=$((seen + at))
            return 0
        fi
        sleep 0.1
    done
    echo "events so far:" >&2
    cat "$log" >&2
    fail "no event '$1'"
}
# Presses a function key and waits until the program has applied it.
press_key() {
    xdotool key "$1"
    wait_for_event '^key ' 50
    wait_for_event '^marks ' 50
}
to_windows() { echo "Z:${1//\//\\}"; }

step "start the program"
cp "$program" "$work/bestitem-tool.exe"
(cd "$work" && BESTITEM_TEST_LOG="$log" /usr/lib/wine/wine64 "$work/bestitem-tool.exe" \
    >"$work/program.log" 2>&1) &
program_pid=$!
pids+=($program_pid)
wait_for_event '^window ' 200
read -r _ left top width height _ origin_x origin_y < <(grep '^window ' "$log")
[[ $width -eq 573 && $height -eq 515 ]] || fail "the window is ${width}x${height}"
[[ $left -eq $(((1024 - 573) / 2)) && $top -eq $(((768 - 515) / 2)) ]] || fail "not centred: $left,$top"
main=$(window_named "Quellar") || fail "no main window"

load_fixture() {
    xdotool windowfocus --sync "$main"
    click_at 478 16
    local browser
    browser=$(window_named "选择文件夹") || fail "no folder browser"
    xdotool windowfocus --sync "$browser"
    settle 0.5
    xdotool key shift+Tab  # from OK to the tree
    xdotool type --delay 50 "exp"
    settle 0.3
    xdotool key Return
}

step "load the export through the folder browser"
load_fixture
wait_for_event '^rows 0 3$'
grep -q -F "chosen C:\\users\\" "$log" || fail "the chosen path is not the fixture's"

step "select two rows with the keyboard, then F2, F5 and F9"
xdotool windowfocus --sync "$main"
click_at 100 57  # the first row
xdotool key shift+Down
settle 0.5
press_key F2
press_key F5
press_key F9

step "save through the save dialog"
answer_save() {
    xdotool windowfocus --sync "$main"
    click_at 510 457
    answer_dialog "保存文件bestitem.ini" "$(to_windows "$1")"
}
answer_save "$work/first.ini"
wait_for_event '^notice 保存成功：$'
success=$(window_named "保存成功") || fail "no success message"
xdotool windowfocus --sync "$success"
xdotool key Return
version=$(version_line)
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,0\r\n\xb6\xdc\xc5\xc6=0,0,0,0\r\nHelm=1,1,1,1' "$version" \
    >"$work/first.expected"
wait_for_file "$work/first.ini"
expect_bytes "$work/first.ini" "$work/first.expected"
no_window_named "保存成功" || settle 1

step "a second load appends, and keys act on its rows"
load_fixture
wait_for_event '^rows 3 3$'
xdotool windowfocus --sync "$main"
click_at 100 102  # the fourth row
settle 0.3
press_key F1
press_key F8
answer_save "$work/second.ini"
wait_for_event '^notice 保存成功：$'
success=$(window_named "保存成功") || fail "no success message"
xdotool windowfocus --sync "$success"
xdotool key Return
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,1\r\n\xb6\xdc\xc5\xc6=0,0,0,1\r\nHelm=0,0,0,1\r\n\xb3\xa4\xbd\xa3=0,0,0,1\r\n\xb6\xdc\xc5\xc6=0,0,0,1\r\nHelm=0,0,0,1' \
    "$version" >"$work/second.expected"
wait_for_file "$work/second.ini"
expect_bytes "$work/second.ini" "$work/second.expected"

step "a save to a full disk shows the failure box and keeps the old file"
if mount_small_disk "$work/full"; then
    printf 'Version=1\r\nold=1,1,1,1' >"$work/full/bestitem.ini"
    head -c $((60 * 1024)) /dev/zero >"$work/full/filler" 2>/dev/null || true
    cp "$work/full/bestitem.ini" "$work/old.expected"
    answer_save "$work/full/bestitem.ini"
    settle 1
    xdotool key Return  # "是": replace the existing file
    wait_for_event '^notice 保存失败：$'
    failure=$(window_named "保存失败") || fail "no failure message"
    no_window_named "保存成功" || fail "a success message for a failed save"
    xdotool windowfocus --sync "$failure"
    xdotool key Return
    settle 0.5
    expect_bytes "$work/full/bestitem.ini" "$work/old.expected"
else
    echo "SKIPPED: full-disk save (cannot mount a small tmpfs here)"
fi

step "Esc closes the program with exit code 0"
xdotool windowfocus --sync "$main"
xdotool key Escape
status=0
wait "$program_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit code $status"
echo "e2e (Windows): all steps passed"
