# The steps of an end-to-end run, shared by both front ends. Sourced after
# lib.sh by a front end's script, which defines:
#   fe_start              start the program with BESTITEM_TEST_LOG="$log"; set program_pid
#   fe_choose_export P    answer the export chooser that shows with the file P
#   fe_path P             P as the program's dialogs take it
#   fe_focus_other        give the focus to another program's window
#   fe_program_folder     the folder a save goes to when the proposed name is taken
# The program writes its events to $log ("SECONDS EVENT ..."); every step waits
# for the events it causes instead of sleeping, and clicks controls where the
# program says they are.

log="$work/events.log"
: >"$log"
seen=0

# Waits for an event matching $1 (an extended regex, without the time) among the
# events written since the last one waited for.
wait_for_event() {
    local at
    for _ in $(seq "${2:-100}"); do
        at=$(tail -n +$((seen + 1)) "$log" | cut -d' ' -f2- | grep -n -m 1 -E "$1" | cut -d: -f1 || true)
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

# The newest event matching $1, without its time.
last_event() { cut -d' ' -f2- "$log" | grep -E "$1" | tail -n 1; }

# Starts the program and reads where its window and controls are.
start_program() {
    started_at=$seen
    fe_start
    wait_for_event '^control 按钮2 ' 300
    read -r _ frame_x frame_y frame_width frame_height _ origin_x origin_y < <(last_event '^window ')
    main=$(new_window_named "Quellar" "${other_windows:-}") || fail "no main window"
}

# A control's place in the client area: "x y width height".
control_place() { last_event "^control $1 " | cut -d' ' -f3-; }

# Clicks the middle of a control.
click_control() {
    local x y width height
    read -r x y width height < <(control_place "$1")
    focus_main
    click_at $((x + width / 2)) $((y + height / 2))
}

focus_main() { focus_window "$main"; }
focus_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

load_export() {
    click_control 按钮1
    fe_choose_export "$1"
    wait_for_event '^rows '
}

# Clicks row $1 (0 for the first) of the list, where the program says rows are.
click_row() {
    local x top height
    read -r x top height < <(last_event '^list rows ' | cut -d' ' -f3-)
    focus_main
    click_at $((x + 40)) $((top + height * $1 + height / 2))
    wait_for_event '^selection '
}

# Selects the first $1 rows: a click on the first, Shift+Down for the others.
select_first_rows() {
    click_row 0
    for _ in $(seq 2 "$1"); do
        xdotool key shift+Down
        wait_for_event '^selection '
    done
}

# Presses a function key and waits until the program has applied it.
press_key() {
    xdotool key "$1"
    wait_for_event "^key ${1}\$" 50
    wait_for_event '^marks ' 50
}

# Answers the save dialog with $1, then the success box; the file is there then.
save_to() {
    click_control 按钮2
    answer_dialog "保存文件bestitem.ini" "$(fe_path "$1")"
    confirm_box 保存成功
    wait_for_file "$1"
}

# Waits for the notice titled $1 and closes it with Enter.
confirm_box() {
    wait_for_event "^notice $1："
    local box
    box=$(window_named "$1") || fail "no box '$1'"
    focus_window "$box"
    xdotool key Return
    wait_for_gone "$1"
}

wait_for_gone() {
    for _ in $(seq 50); do no_window_named "$1" && return 0; sleep 0.1; done
    fail "the window '$1' stayed"
}

import_file() {
    focus_main
    xdotool key ctrl+i
    answer_dialog "导入极品文件标记" "$(fe_path "$1")"
    confirm_box 导入完成
}

# Runs the list menu's entry with access key $1, from the keyboard.
run_menu_entry() {
    local x y width height
    read -r x y width height < <(control_place 超级列表框1)
    focus_main
    xdotool mousemove --sync $((origin_x + x + width / 2)) $((origin_y + y + height / 2)) click 3
    wait_for_event '^menu open$'
    xdotool key "$1"
}

# The file a save writes for these marks of the rows, each "premium, valuable,
# pick up, show" as in the file, the names taken in turn from row_names (set by
# the scenario): expected_marks 0,1,1,1 0,1,1,1 0,0,0,0
expected_marks() {
    local index=0 mark
    version_line | tr -d '\n'
    for mark in "$@"; do
        printf '\r\n%s=%s' "${row_names[index % ${#row_names[@]}]}" "$mark"
        index=$((index + 1))
    done
}

caption_has() { last_event '^caption ' | grep -q -- "$1"; }

# Answers the question the program asks at start about a recovery copy.
answer_recovery() {  # yes|no
    seen=$started_at  # it may come before the window tells where its controls are
    wait_for_event '^question 恢复未保存的标记$'
    local box
    box=$(window_named "恢复未保存的标记") || fail "no recovery question"
    focus_window "$box"
    if [[ $1 == yes ]]; then xdotool key Return; else fe_key_for_no; fi
    wait_for_gone "恢复未保存的标记"
}

# Waits until a region's words are drawn greyed or coloured (see words_are).
words_become() {
    for _ in $(seq 20); do words_are "$@" && return 0; sleep 0.1; done
    return 1
}
