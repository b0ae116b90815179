#!/usr/bin/env bash
# The whole program as a user meets it, timed from the event log the program
# writes when BESTITEM_TEST_LOG names a file. Each figure is the median of five
# runs: a host busy in one run does not hide a slow program in the others.
#  - start to window: from the process launch to the first paint of the empty
#    main window, each run a fresh process. Under Wine from the top of the
#    program's main ("start"): Wine's own start is not the program's.
#  - Enter to rows: from Enter in the export chooser to the first paint of the
#    list showing the rows of a 1,000,000-record export (the "load" event comes
#    as the chooser returns).
#   program_bench.sh qt PROGRAM | program_bench.sh win32 PROGRAM.exe
set -euo pipefail
frontend=$1
program=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
here=$source_dir/tests/e2e
work=$(mktemp -d)
source "$here/lib.sh"
source "$here/driver.sh"
wine_prefix="$source_dir/build/windows/bench-prefix"
source "$here/${frontend}_frontend.sh"
case $frontend in
qt) prefix= ;;
win32) prefix=win32_ ;;
esac

# Seconds of the newest event matching $1.
event_time() { grep -E "^[0-9.]+ $1" "$log" | tail -n 1 | cut -d' ' -f1; }
# Milliseconds from $1 to $2 (seconds).
milliseconds() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%d", (to - from) * 1000 }'; }

# Runs `$1` five times, which sets run_milliseconds; sets median to their median.
# (Not in a subshell: the driver keeps its place in the log and the program's id.)
median_of_five() {
    local runs=()
    for _ in 1 2 3 4 5; do
        "$1"
        echo "# run: $run_milliseconds ms" >&2
        runs+=("$run_milliseconds")
        [[ -n ${BENCH_SHOW_LOG:-} ]] && cat "$log" >&2
    done
    median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)
}

start_to_window() {
    local launched=$EPOCHREALTIME
    start_program
    seen=$started_at
    wait_for_event '^window painted$'
    local main_at painted_at
    main_at=$(event_time 'start ')
    painted_at=$(event_time 'window painted')
    local started  # the wall clock at the top of main
    started=$(grep -E '^[0-9.]+ start ' "$log" | tail -n 1 | cut -d' ' -f3)
    echo "# process launch to main: $(milliseconds "$launched" "$started") ms" >&2
    case $frontend in
    qt) run_milliseconds=$(milliseconds "$launched" "$(awk -v s="$started" -v a="$main_at" \
        -v b="$painted_at" 'BEGIN { printf "%.6f", s + b - a }')") ;;
    win32) run_milliseconds=$(milliseconds "$main_at" "$painted_at") ;;
    esac
    close_with_esc
}
median_of_five start_to_window
case $frontend in
qt) echo "program_start_to_window: $median ms (goal: <= 250 ms)" ;;
win32) echo "win32_program_start_to_window: $median ms (goal: <= 150 ms)" ;;
esac

records=1000000
export_file="$fixture_dir/bench-export.txt"
awk -v name=$'\xb3\xa4\xbd\xa3' -v records=$records 'BEGIN {
    for (i = 1; i <= records; i++) printf "%d;%s%d;%d;%d;%d\r\n", i, name, i, i % 50, i * 7, i % 100
}' >"$export_file"
sync "$export_file"  # written back before the runs, not during them

enter_to_rows() {
    start_program
    load_export "$export_file"
    wait_for_event "^rows painted $records\$" 600
    run_milliseconds=$(milliseconds "$(event_time 'load ')" "$(event_time 'rows painted ')")
    close_with_esc
}
median_of_five enter_to_rows
echo "${prefix}program_enter_to_rows_1m: $median ms (goal: <= 100 ms)"
