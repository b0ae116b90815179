# Two instances of the program at once, for both front ends; sourced after
# driver.sh. The first holds the global keys, the second finds them refused; a
# key acts on the instance whose window is in front, whichever holds it.

printf '1;Sword;x\r\n2;Shield;y\r\n3;Helm;z\r\n' >"$export_file"
row_names=(Sword Shield Helm)

# The driver's steps act on one instance at a time: use_instance NAME switches
# the event log, the window and the process they use.
declare -A instances
current=
use_instance() {
    [[ -n "$current" ]] &&
        instances[$current]="$log $seen $main $program_pid $origin_x $origin_y $started_at"
    current=$1
    if [[ -n "${instances[$1]:-}" ]]; then
        read -r log seen main program_pid origin_x origin_y started_at <<<"${instances[$1]}"
    else
        log="$work/events-$1.log"
        : >"$log"
        seen=0
    fi
}
# Fails when the instance's log has an event matching $1 since the last one waited for.
expect_no_event() {
    if tail -n +$((seen + 1)) "$log" | cut -d' ' -f2- | grep -qE "$1"; then
        fail "instance $current: unexpected event '$1'"
    fi
}

step "instance A starts and takes the keys"
use_instance A
start_program
load_export "$export_file"
wait_for_event '^refused keys 000000000$'

step "instance B starts beside it and finds every key held"
use_instance B
other_windows=${instances[A]}
other_windows=$(echo "$other_windows" | cut -d' ' -f3)
start_program
load_export "$export_file"
wait_for_event '^refused keys 111111111$'

step "B in front: F7 and F2 mark B's list; A passes them on"
focus_main
press_key F7
click_row 1
press_key F2
use_instance A
wait_for_event '^passed F7$'
wait_for_event '^passed F2$'
expect_no_event '^(key|marks) '

step "A in front: F1 marks A's list; B is not told"
click_row 0
press_key F1
use_instance B
expect_no_event '^(key|marks|passed) '

step "each list saves its own marks"
save_to "$work/b.ini"
expected_marks 0,0,1,1 0,1,1,1 0,0,1,1 >"$work/b.expected"
expect_bytes "$work/b.ini" "$work/b.expected"
use_instance A
save_to "$work/a.ini"
expected_marks 1,1,1,1 0,0,0,0 0,0,0,0 >"$work/a.expected"
expect_bytes "$work/a.ini" "$work/a.expected"

step "both close with Esc"
close_with_esc
use_instance B
close_with_esc
