#!/usr/bin/env bash
# The Windows program under Wine in Xvfb, driven with xdotool as a user would:
# load a GBK export through the shell's folder browser while another program
# holds F5 (greyed words), select rows with the keyboard, press F2, F5 and F9,
# undo an accidental F8, save through the common save dialog and compare bytes,
# load again, save to a full disk, close with Esc; after a restart, import the
# marks of the first save, and drop files on the window.
# Wine delivers hot keys only while one of its own windows has the focus, so the
# keys are pressed with a Wine window in front: the program's or the holder's.
set -euo pipefail
program=$1
key_holder=$2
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

# The X client that drops files is built here, for Linux.
g++ -O1 -o "$work/xdnd_drop" "$source_dir/tests/e2e/xdnd_drop.cpp" -lxcb ||
    fail "cannot build the drop helper"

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

step "another Windows program holds F5"
cp "$key_holder" "$work/key_holder.exe"
(cd "$work" && /usr/lib/wine/wine64 "$work/key_holder.exe" >"$work/holder.out" 2>&1) &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/holder.out" || fail "the key holder did not start"
holder=$(window_named "key holder") || fail "no key holder window"

start_program() {
    (cd "$work" && BESTITEM_TEST_LOG="$log" /usr/lib/wine/wine64 "$work/bestitem-tool.exe" \
        >"$work/program.log" 2>&1) &
    program_pid=$!
    pids+=($program_pid)
    wait_for_event '^window ' 200
    read -r _ left top width height _ origin_x origin_y < <(grep '^window ' "$log" | tail -n 1)
    main=$(window_named "Quellar") || fail "no main window"
}

step "start the program"
cp "$program" "$work/bestitem-tool.exe"
start_program
[[ $width -eq 573 && $height -eq 515 ]] || fail "the window is ${width}x${height}"
[[ $left -eq $(((1024 - 573) / 2)) && $top -eq $(((768 - 515) / 2)) ]] || fail "not centred: $left,$top"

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
wait_for_event '^caption .*共 3 个物品$'
wait_for_event '^refused keys 000010000$'

step "F5 is greyed while the other program holds it; F6 is not"
settle 0.5
words_are greyed $F5_WORDS || fail "the words of F5 are not greyed"
words_are coloured $F6_WORDS || fail "the words of F6 are not in their colour"

step "select two rows with the keyboard, then F2"
xdotool windowfocus --sync "$main"
click_at 100 57  # the first row
xdotool key shift+Down
settle 0.5
press_key F2

step "the holder lets F5 go; activated again, the program takes it"
focus_holder() {
    xdotool windowactivate --sync "$holder" 2>/dev/null || xdotool windowfocus --sync "$holder"
    settle 0.3
}
focus_main() {
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    settle 0.3
}
focus_holder
xdotool key u
for _ in $(seq 50); do grep -q released "$work/holder.out" && break; sleep 0.1; done
grep -q released "$work/holder.out" || fail "the holder did not let F5 go"
click_at 300 10  # the path box: the window is activated
wait_for_event '^refused keys 000000000$'
settle 0.5
words_are coloured $F5_WORDS || fail "the words of F5 are still greyed"

step "F5 while the other program is in front, then F9 in the program"
focus_holder
press_key F5
focus_main
press_key F9

step "an accidental F8 in the other program; Ctrl+Z in the program takes it back"
focus_holder
press_key F8
focus_main
xdotool key ctrl+z
wait_for_event '^marks 0 2$'

step "save through the save dialog"
answer_save() {
    xdotool windowfocus --sync "$main"
    click_at 510 457
    answer_dialog "保存文件bestitem.ini" "$(to_windows "$1")"
}
confirm_saved() {
    wait_for_event '^notice 保存成功：$'
    local success
    success=$(window_named "保存成功") || fail "no success message"
    xdotool windowfocus --sync "$success"
    xdotool key Return
    wait_for_file "$1"
    settle 0.5
}
answer_save "$work/first.ini"
confirm_saved "$work/first.ini"
version=$(version_line)
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,0\r\n\xb6\xdc\xc5\xc6=0,0,0,0\r\nHelm=1,1,1,1' "$version" \
    >"$work/first.expected"
expect_bytes "$work/first.ini" "$work/first.expected"

step "a second load appends, and keys act on its rows"
load_fixture
wait_for_event '^rows 3 3$'
xdotool windowfocus --sync "$main"
click_at 100 102  # the fourth row
settle 0.3
press_key F1
press_key F8
answer_save "$work/second.ini"
confirm_saved "$work/second.ini"
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,1\r\n\xb6\xdc\xc5\xc6=0,0,0,1\r\nHelm=0,0,0,1\r\n\xb3\xa4\xbd\xa3=0,0,0,1\r\n\xb6\xdc\xc5\xc6=0,0,0,1\r\nHelm=0,0,0,1' \
    "$version" >"$work/second.expected"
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
close_with_esc

step "after a restart: load, import the marks of the first save, save the same bytes"
start_program
load_fixture
wait_for_event '^rows 0 3$'
xdotool windowfocus --sync "$main"
xdotool key ctrl+i
answer_dialog "导入极品文件标记" "$(to_windows "$work/first.ini")"
wait_for_event '^notice 导入完成：$'
report=$(window_named "导入完成") || fail "no import report"
xdotool windowfocus --sync "$report"
xdotool key Return
settle 0.5
answer_save "$work/round-trip.ini"
confirm_saved "$work/round-trip.ini"
expect_bytes "$work/round-trip.ini" "$work/first.ini"

step "an export and a best-item file dropped on the window"
printf 'Version=20191122\r\nHelm=0,1,1,1' >"$work/helm.ini"
"$work/xdnd_drop" "$main" $((origin_x + 200)) $((origin_y + 150)) "$HOME/export-gbk.txt" \
    "$work/helm.ini" >/dev/null || fail "the drop did not go through"
wait_for_event '^dropped 2$'
wait_for_event '^rows 3 3$'
wait_for_event '^notice 导入完成：$'
report=$(window_named "导入完成") || fail "no import report after the drop"
xdotool windowfocus --sync "$report"
xdotool key Return
settle 0.5
answer_save "$work/dropped.ini"
confirm_saved "$work/dropped.ini"
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,0\r\n\xb6\xdc\xc5\xc6=0,0,0,0\r\nHelm=0,1,1,1\r\n\xb3\xa4\xbd\xa3=0,0,0,0\r\n\xb6\xdc\xc5\xc6=0,0,0,0\r\nHelm=0,1,1,1' \
    "$version" >"$work/dropped.expected"
expect_bytes "$work/dropped.ini" "$work/dropped.expected"
close_with_esc
echo "e2e (Windows): all steps passed"
