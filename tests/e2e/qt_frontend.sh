# The Qt program's part of a run under Xvfb, shared by its end-to-end test and
# the program benchmark. Sourced after lib.sh and driver.sh with `work` and
# `program` set; starts the display.
start_display ${display_options:-}
unset QT_QPA_PLATFORM
fixture_dir=$work
mkdir -p "$work/tmp"

# The state folder and the fallback for it (in TMPDIR) are the run's own.
fe_start() {
    BESTITEM_TEST_LOG="$log" XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp" "$program" \
        >>"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}
fe_choose_export() { answer_dialog "浏览文件夹" "$1"; }
fe_path() { echo "$1"; }
fe_kill() {
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}
