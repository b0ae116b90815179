# The Windows program's part of a run under Wine in Xvfb with openbox, shared by
# its end-to-end test and the program benchmark. Sourced after lib.sh and
# driver.sh with `work`, `program` and `source_dir` set; starts the display and
# a fresh Wine prefix in $wine_prefix (default: in $work).
source "$source_dir/scripts/wine-env.sh"
start_display --window-manager
on_exit+=(wine_env_stop)

# The browser's tree starts at the desktop, which Wine links to $HOME: fixtures
# lie there, so the keyboard reaches them in one step.
export HOME="$work/home"
mkdir -p "$HOME"
fixture_dir=$HOME
wine_env_start "${wine_prefix:-$work/prefix}" || fail "no Wine prefix"
cp "$program" "$work/bestitem-tool.exe"

fe_start() {
    (cd "$work" && BESTITEM_TEST_LOG="$log" /usr/lib/wine/wine64 "$work/bestitem-tool.exe" \
        >"$work/program.log" 2>&1) &
    program_pid=$!
    pids+=($program_pid)
}
# Picks the file by typing the start of its name (unique among the fixtures) in the tree.
fe_choose_export() {
    local browser
    browser=$(window_named "选择文件夹") || fail "no folder browser"
    xdotool windowfocus --sync "$browser"
    settle 0.5
    xdotool key shift+Tab  # from OK to the tree
    xdotool type --delay 50 "$(basename "$1" | cut -c1-3)"
    settle 0.3
    xdotool key Return
    wait_for_event '^load C:\\users\\'
}
fe_path() { echo "Z:${1//\//\\}"; }
fe_kill() {  # as TerminateProcess ends it
    # The Windows process runs under the exe's own path; this script names it too.
    pkill -KILL -f "^$work/bestitem-tool\\.exe" || fail "no program to kill"
    wait "$program_pid" 2>/dev/null || true
}
