#!/usr/bin/env bash
# The whole program as a user meets it: from Enter in the export chooser to the
# first paint of the list showing the rows of a 1,000,000-record export, read
# from the event log the program writes when BESTITEM_TEST_LOG names a file (the
# "load" event comes as the chooser returns). The median of five runs: a host
# busy in one run does not hide a slow program in the others.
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

records=1000000
export_file="$fixture_dir/bench-export.txt"
awk -v name=$'\xb3\xa4\xbd\xa3' -v records=$records 'BEGIN {
    for (i = 1; i <= records; i++) printf "%d;%s%d;%d;%d;%d\r\n", i, name, i, i % 50, i * 7, i % 100
}' >"$export_file"
sync "$export_file"  # written back before the runs, not during them

# Seconds of the newest event matching $1.
event_time() { grep -E "^[0-9.]+ $1" "$log" | tail -n 1 | cut -d' ' -f1; }

runs=()
for _ in 1 2 3 4 5; do
    start_program
    load_export "$export_file"
    wait_for_event "^rows painted $records\$" 600
    milliseconds=$(awk -v from="$(event_time 'load ')" -v to="$(event_time 'rows painted ')" \
        'BEGIN { printf "%d", (to - from) * 1000 }')
    echo "# run: $milliseconds ms" >&2
    runs+=("$milliseconds")
    [[ -n ${BENCH_SHOW_LOG:-} ]] && cat "$log" >&2
    close_with_esc
done

median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)
case $frontend in
qt) echo "program_enter_to_rows_1m: $median ms (goal: <= 100 ms)" ;;
win32) echo "win32_program_enter_to_rows_1m: $median ms (goal: <= 100 ms)" ;;
esac
