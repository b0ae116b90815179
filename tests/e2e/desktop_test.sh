#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool as a user would: load a GBK
# export through the chooser, select rows with the keyboard, press F-keys while
# another X client has the focus, save through the real dialog and compare bytes.
set -euo pipefail
program=$1
key_holder=$2

work=$(mktemp -d)
source "$(dirname "$0")/lib.sh"
start_display
unset QT_QPA_PLATFORM

printf '1;\xb3\xa4\xbd\xa3;x\r\n2;\xb6\xdc\xc5\xc6;y\r\n3;Helm;z\r\n' >"$work/export.txt"

step "another client holds F5"
"$key_holder" FFC2 >"$work/holder.out" &
pids+=($!)
for _ in $(seq 50); do grep -q ready "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/holder.out" || fail "the key holder did not start"

step "start the program"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
main=$(window_named "Quellar") || fail "no main window"
settle 1
eval "$(xdotool getwindowgeometry --shell "$main")"
origin_x=$X
origin_y=$Y
[[ $WIDTH -eq 567 && $HEIGHT -eq 483 ]] || fail "client area is ${WIDTH}x${HEIGHT}"
[[ $X -eq $(((1024 - 567) / 2)) && $Y -eq $(((768 - 483) / 2)) ]] || fail "not centred: $X,$Y"

step "load the export through the chooser"
xdotool windowfocus --sync "$main"
click_at 478 16
answer_dialog "浏览文件夹" "$work/export.txt"
settle 1
no_window_named "浏览文件夹" || fail "the chooser stayed open"

step "select the first two rows with the keyboard"
xdotool windowfocus --sync "$main"
click_at 100 62      # the first row
xdotool key shift+Down
settle 0.3

step "F2 and F5 while another client has the focus"
xmessage -geometry +0+0 "another program" &
pids+=($!)
other=$(window_named "xmessage") || fail "no other client window"
xdotool windowfocus --sync "$other"
settle 0.3
xdotool key F5       # held by the other client: nothing happens here
xdotool key F2
settle 0.5

step "save through the dialog"
xdotool windowfocus --sync "$main"
click_at 510 457
answer_dialog "保存文件bestitem.ini" "$work/first.ini"
success=$(window_named "保存成功") || fail "no success message"
xdotool windowfocus --sync "$success"
xdotool key Return
settle 0.5
version=$(version_line)
printf '%s\r\n\xb3\xa4\xbd\xa3=0,1,1,1\r\n\xb6\xdc\xc5\xc6=0,1,1,1\r\nHelm=0,0,0,0' "$version" >"$work/first.expected"
wait_for_file "$work/first.ini"
expect_bytes "$work/first.ini" "$work/first.expected"

step "F8 with NumLock on"
xdotool windowfocus --sync "$other"
xdotool key Num_Lock
settle 0.2
xdotool key F8
settle 0.5
xdotool key Num_Lock

step "save again; the dialog starts with bestitem.ini"
xdotool windowfocus --sync "$main"
click_at 510 457
dialog=$(window_named "保存文件bestitem.ini") || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
settle 0.3
xdotool key Return    # accept the proposed name in the program's folder
success=$(window_named "保存成功") || fail "no success message"
xdotool windowfocus --sync "$success"
xdotool key Return
program_folder=$(dirname "$program")
printf '%s\r\n\xb3\xa4\xbd\xa3=0,0,0,1\r\n\xb6\xdc\xc5\xc6=0,0,0,1\r\nHelm=0,0,0,1' "$version" >"$work/second.expected"
wait_for_file "$program_folder/bestitem.ini"
mv "$program_folder/bestitem.ini" "$work/second.ini"
expect_bytes "$work/second.ini" "$work/second.expected"

step "a save to a full disk shows the error box and keeps the old file"
if mount_small_disk "$work/full"; then
    printf 'Version=1\r\nold=1,1,1,1' >"$work/full/bestitem.ini"
    head -c $((60 * 1024)) /dev/zero >"$work/full/filler" 2>/dev/null || true
    cp "$work/full/bestitem.ini" "$work/old.expected"
    settle 0.5
    xdotool windowfocus --sync "$main"
    click_at 510 457
    answer_dialog "保存文件bestitem.ini" "$work/full/bestitem.ini"
    settle 1
    xdotool key alt+y   # replace the existing file
    failure=$(window_named "保存失败") || fail "no error message"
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
echo "e2e: all steps passed"
