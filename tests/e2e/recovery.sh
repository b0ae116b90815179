# Unsaved marks through kills and a state folder that takes no copy, for both
# front ends; sourced after driver.sh. Beyond the driver's functions the front
# end's script defines:
#   fe_kill                  ends the program at once, as a crash would
#   fe_break_state_folder    the state folder and its fallback take no copy
#   fe_key_for_yes           answers 是 in the question that shows

gbk_sword=$'\xb3\xa4\xbd\xa3'
gbk_shield=$'\xb6\xdc\xc5\xc6'
printf '1;%s;x\r\n2;%s;y\r\n3;Helm;z\r\n' "$gbk_sword" "$gbk_shield" >"$export_file"
row_names=("$gbk_sword" "$gbk_shield" Helm)

# The marks of the three rows after each step of a marking session: F2 on the
# second row, F8 on all, F1 on the third, F9 on the second.
session_marks=("0,0,0,0 0,1,1,1 0,0,0,0" "0,0,0,1 0,0,0,1 0,0,0,1" "0,0,0,1 0,0,0,1 1,1,1,1"
               "0,0,0,1 0,0,0,0 1,1,1,1")

# One action of a case; each waits until the recovery copy has taken it.
#   1..4    a step of the marking session
#   undo    Ctrl+Z that takes a step back
#   undo-   Ctrl+Z with nothing above the restored marks: it must change nothing
act() {
    case $1 in
        1) click_row 1; press_key F2 ;;
        2) focus_main; press_key F8 ;;
        3) click_row 2; press_key F1 ;;
        4) click_row 1; press_key F9 ;;
        undo) focus_main; xdotool key ctrl+z; wait_for_event '^marks ' ;;
        undo-)
            local events_before
            events_before=$(wc -l <"$log")
            focus_main
            xdotool key ctrl+z
            click_row 0  # handled after the undo
            if tail -n +$((events_before + 1)) "$log" | grep -q ' marks '; then
                fail "Ctrl+Z took back the restored marks"
            fi
            return ;;
        *) fail "no action '$1'" ;;
    esac
    wait_for_event '^copy written$'
}

kill_and_restore() {
    fe_kill
    start_program
    answer_recovery yes
    wait_for_event '^rows 0 3$'
    caption_has "未保存" || fail "the restored marks are not shown as unsaved"
}

# Each case: what is done before a kill; what is done after 是 before a second
# kill (none: no second kill); the session step whose marks a save then writes.
cases=(
    "several keys|1 2 3 4||4"
    "an undo|1 2 3 undo||2"
    "Ctrl+Z right after the restore, and after a key|1 2|undo- 3 undo undo-|2"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name before after expected <<<"$entry"
    step "killed after $name; restarted, 是, saved"
    start_program
    load_export "$export_file"
    wait_for_event '^copy written$'  # the rows, a moment after they show
    for action in $before; do act "$action"; done
    kill_and_restore
    if [[ -n "$after" ]]; then
        for action in $after; do act "$action"; done
        kill_and_restore
    fi
    save_to "$work/recovered.ini"
    expected_marks ${session_marks[expected - 1]} >"$work/recovered.expected"
    expect_bytes "$work/recovered.ini" "$work/recovered.expected"
    rm "$work/recovered.ini"
    close_with_esc
done

step "the state folder takes no copy: the notice says so once, and Esc asks before quitting"
fe_break_state_folder
start_program
load_export "$export_file"
confirm_box 恢复副本  # as the rows' copy fails
last_event '^notice ' | grep -q '^notice 恢复副本：未保存的标记无法保护：' ||
    fail "the notice does not say that the marks are unprotected"
click_row 1
press_key F2
focus_main
press_key F8
focus_main
xdotool key Escape
box=$(window_named "退出") || fail "Esc with unprotected marks did not ask"
focus_window "$box"
xdotool key Return  # 否, the default: the program stays
wait_for_gone "退出"
kill -0 "$program_pid" 2>/dev/null || fail "the program quit on 否"
grep -c '^[0-9.]* notice 恢复副本：' "$log" | grep -qx 1 || fail "the notice was told more than once"
save_to "$work/unprotected.ini"
expected_marks 0,0,0,1 0,0,0,1 0,0,0,1 >"$work/unprotected.expected"
expect_bytes "$work/unprotected.ini" "$work/unprotected.expected"
focus_main
press_key F1
focus_main
xdotool key Escape
box=$(window_named "退出") || fail "Esc with unprotected marks did not ask"
focus_window "$box"
fe_key_for_yes
status=0
wait "$program_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit code $status"
