# One end-to-end scenario for both front ends, sourced after driver.sh. Beyond
# the driver's functions the front end's script defines:
#   fe_hold_f5 / fe_release_f5   another program takes F5 and lets it go again
#   fe_held_key_reaches_window   true when F5, held elsewhere, still reaches the
#                                focused window (the X holder takes NumLock+F5 only)
#   fe_check_frame               the window's size and place on the screen
#   fe_drop FILES...             drops files on the window

version=$(version_line)
gbk_sword=$'\xb3\xa4\xbd\xa3'
gbk_shield=$'\xb6\xdc\xc5\xc6'
printf '1;%s;x\r\n2;%s;y\r\n3;Helm;z\r\n' "$gbk_sword" "$gbk_shield" >"$export_file"

row_names=("$gbk_sword" "$gbk_shield" Helm)

# The words of F5 and of F6 in the key-help label of all items, from its place.
words_region() {  # 5|6
    local x y width height
    read -r x y width height < <(control_place 透明标签2)
    if [[ $1 == 5 ]]; then echo "$((x + 7)) $((y + 2)) 70 20"; else echo "$((x + 99)) $((y + 2)) 60 20"; fi
}

step "another program holds F5"
fe_hold_f5

step "start the program"
start_program
fe_check_frame

step "load the export through the chooser"
load_export "$export_file"
wait_for_event '^caption .*共 3 个物品$'
wait_for_event '^refused keys 000010000$'


step "F5, held by the other program, is greyed; F6 is not"
words_become greyed $(words_region 5) || fail "the words of F5 are not greyed"
words_become coloured $(words_region 6) || fail "the words of F6 are not in their colour"

step "select the first two rows; F2 while another program has the focus"
select_first_rows 2
fe_focus_other
press_key F2

step "save through the dialog"
save_to "$work/first.ini"
expected_marks 0,1,1,1 0,1,1,1 0,0,0,0 >"$work/first.expected"
expect_bytes "$work/first.ini" "$work/first.expected"

step "the held key marks through the list's menu, and Ctrl+Z takes it back"
run_menu_entry 5  # 全部极品（F5）
wait_for_event '^marks 0 2$'
caption_has "未保存" || fail "the menu's F5 changed nothing"
focus_main
xdotool key ctrl+z
wait_for_event '^marks 0 2$'
caption_has "未保存" && fail "the undo did not bring back the saved marks"

if fe_held_key_reaches_window; then
    step "the held key acts while the window has the focus"
    focus_main
    press_key F5
    xdotool key ctrl+z
    wait_for_event '^marks 0 2$'
fi

step "the holder lets F5 go; activated again, the program takes it"
fe_release_f5
fe_focus_other
focus_main
wait_for_event '^refused keys 000000000$'
words_become coloured $(words_region 5) || fail "the words of F5 are still greyed"

step "an accidental F5 in another window, then Ctrl+Z in the program restores every mark"
fe_focus_other
press_key F5
caption_has "未保存" || fail "F5 did not reach the program"
focus_main
xdotool key ctrl+z
wait_for_event '^marks 0 2$'
save_to "$work/undone.ini"
expect_bytes "$work/undone.ini" "$work/first.expected"

step "F8 with NumLock on"
fe_focus_other
xdotool key Num_Lock
press_key F8
xdotool key Num_Lock

step "save again; the dialog starts with bestitem.ini"
click_control 按钮2
dialog=$(window_named "保存文件bestitem.ini") || fail "no save dialog"
focus_window "$dialog"
xdotool key Return  # the proposed name, in the program's folder
confirm_box 保存成功
wait_for_file "$(fe_program_folder)/bestitem.ini"
mv "$(fe_program_folder)/bestitem.ini" "$work/second.ini"
expected_marks 0,0,0,1 0,0,0,1 0,0,0,1 >"$work/second.expected"
expect_bytes "$work/second.ini" "$work/second.expected"

step "a second load appends, and keys act on its rows"
load_export "$export_file"
wait_for_event '^caption .*共 6 个物品'
click_row 3
focus_main
press_key F1
save_to "$work/appended.ini"
expected_marks 0,0,0,1 0,0,0,1 0,0,0,1 1,1,1,1 0,0,0,0 0,0,0,0 >"$work/appended.expected"
expect_bytes "$work/appended.ini" "$work/appended.expected"

step "a save to a full disk shows the failure box and keeps the old file"
if mount_small_disk "$work/full"; then
    printf 'Version=1\r\nold=1,1,1,1' >"$work/full/bestitem.ini"
    head -c $((60 * 1024)) /dev/zero >"$work/full/filler" 2>/dev/null || true
    cp "$work/full/bestitem.ini" "$work/old.expected"
    click_control 按钮2
    answer_dialog "保存文件bestitem.ini" "$(fe_path "$work/full/bestitem.ini")"
    fe_confirm_replace
    confirm_box 保存失败
    no_window_named "保存成功" || fail "a success message for a failed save"
    expect_bytes "$work/full/bestitem.ini" "$work/old.expected"
else
    echo "SKIPPED: full-disk save (cannot mount a small tmpfs here)"
fi

step "Esc closes the program with exit code 0"
close_with_esc

step "after a restart (nothing unsaved, nothing offered): load, import the marks of the first save, save the same bytes"
start_program
load_export "$export_file"
import_file "$work/first.ini"
save_to "$work/round-trip.ini"
expect_bytes "$work/round-trip.ini" "$work/first.ini"

step "a rule file marks the list in one step; Ctrl+Z takes the whole file back"
printf '# by field\n拾取 $2~helm\n显示 $1=2\n' >"$work/marks.rules"
focus_main
xdotool key ctrl+r
answer_dialog "应用标记规则" "$(fe_path "$work/marks.rules")"
confirm_box 规则应用完成
save_to "$work/ruled.ini"
expected_marks 0,1,1,1 0,0,0,1 0,0,1,1 >"$work/ruled.expected"
expect_bytes "$work/ruled.ini" "$work/ruled.expected"
focus_main
xdotool key ctrl+z
wait_for_event '^marks '
save_to "$work/unruled.ini"
expect_bytes "$work/unruled.ini" "$work/first.ini"

step "Ctrl+A then F2 marks every row"
click_row 0
xdotool key ctrl+a
wait_for_event '^selection 3$'
press_key F2
save_to "$work/all.ini"
expected_marks 0,1,1,1 0,1,1,1 0,1,1,1 >"$work/all.expected"
expect_bytes "$work/all.ini" "$work/all.expected"
focus_main
xdotool key ctrl+z
wait_for_event '^marks '

step "an export and a best-item file dropped on the window"
printf 'Version=20191122\r\nHelm=1,1,1,1' >"$work/helm.ini"
fe_drop "$export_file" "$work/helm.ini"
wait_for_event '^dropped 2$'
wait_for_event '^rows 3 3$'
confirm_box 拖放完成  # one report for both files
caption_has "共 6 个物品" || fail "the dropped export was not loaded"
save_to "$work/dropped.ini"
expected_marks 0,1,1,1 0,1,1,1 1,1,1,1 0,0,0,0 0,0,0,0 1,1,1,1 >"$work/dropped.expected"
expect_bytes "$work/dropped.ini" "$work/dropped.expected"
close_with_esc

step "names holding a line feed or a CR: saved, imported after a restart, saved again the same"
lf_export="$(dirname "$export_file")/lf-names.txt"
printf '1;foo\nSword;x\r\n2;Sword;y\r\n3;a\rb;z\r\n' >"$lf_export"
start_program
load_export "$lf_export"
click_row 0
press_key F1
click_row 2
press_key F3
save_to "$work/lf.ini"
printf '%s\r\nfoo\nSword=1,1,1,1\r\nSword=0,0,0,0\r\na\rb=0,0,1,1' "$version" >"$work/lf.expected"
expect_bytes "$work/lf.ini" "$work/lf.expected"
close_with_esc
start_program
load_export "$lf_export"
focus_main
press_key F5
import_file "$work/lf.ini"
save_to "$work/lf-again.ini"
expect_bytes "$work/lf-again.ini" "$work/lf.expected"
close_with_esc
