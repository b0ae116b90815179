# Shared by the end-to-end scripts: a private Xvfb display, waiting for windows
# and files, byte comparisons. Source it after setting `work` (a fresh folder).

pids=()
on_exit=()
e2e_cleanup() {
    local step
    # The programs first: without their display they would abort.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for step in "${on_exit[@]}"; do eval "$step" || true; done
    rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${BESTITEM_E2E_SHOT:-}" ]] && import -window root "$BESTITEM_E2E_SHOT" 2>/dev/null
    exit 1
}
step() { echo "--- $*"; }
settle() { sleep "${1:-0.5}"; }

# Starts Xvfb on a free display (and a window manager when asked) and exports DISPLAY.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display.sh"
start_display() {
    display_start "$@" || fail "no display"
    on_exit+=(display_stop)
}

# Waits for a visible window whose title contains $1 and prints its id.
window_named() {
    local id
    for _ in $(seq "${2:-100}"); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# As window_named, passing over the windows listed in $2 (ids between spaces).
new_window_named() {
    local id
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
            [[ " $2 " == *" $id "* ]] || { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Clicks at client coordinates of the main window, whose client area starts at
# origin_x, origin_y on the screen.
click_at() {
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) click 1
}

# Types a full path into the focused field of the dialog titled $1 and accepts.
answer_dialog() {
    local dialog
    dialog=$(window_named "$1") || fail "no dialog '$1'"
    xdotool windowfocus --sync "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    xdotool key Return
}

# Esc in the main window ($main) ends the program ($program_pid) with exit code 0.
close_with_esc() {
    xdotool windowfocus --sync "$main"
    xdotool key Escape
    local status=0
    wait "$program_pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit code $status"
}

wait_for_file() {
    for _ in $(seq 100); do [[ -s "$1" ]] && return 0; sleep 0.1; done
    fail "$1 was not written"
}

expect_bytes() {
    cmp "$1" "$2" || { echo "expected:"; od -c "$2" | head; echo "got:"; od -c "$1" | head; fail "$1 differs"; }
}

# How many pixels of a region of the main window (client coordinates x y width
# height) pass an awk test on their r, g and b (0-255), for colours a test can
# see only on screen, such as a greyed word.
count_pixels() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${3}x${4}+$((origin_x + $1))+$((origin_y + $2))" -depth 8 txt:- |
        awk -F'[(),]+' 'NR > 1 { r = $3; g = $4; b = $5; if ('"$5"') n++ } END { print n + 0 }'
}

# The words of F5 in the key-help label of all items (client coordinates), and
# the words of F6 beside them, for telling greyed words from coloured ones.
F5_WORDS="14 450 70 20"
F6_WORDS="106 450 60 20"
MAGENTA='r > 200 && g < 90 && b > 200'
GREY='r > 110 && r < 190 && g > 110 && g < 190 && b > 110 && b < 190 && r - g < 20 && g - r < 20'
words_are() {  # greyed|coloured, then the words' region
    local colour=$1
    shift
    local magenta grey
    magenta=$(count_pixels "$@" "$MAGENTA")
    grey=$(count_pixels "$@" "$GREY")
    if [[ $colour == greyed ]]; then
        [[ $magenta -eq 0 && $grey -gt 10 ]]
    else
        [[ $magenta -gt 10 ]]
    fi
}

# Today's version line of a best-item file.
version_line() { echo "Version=$(date +%Y)$(date +%-m)$(date +%-d)"; }

# Mounts a 64 KiB tmpfs at $1 and prints nothing; fails (status 1) where not allowed.
mount_small_disk() {
    mkdir -p "$1"
    mount -t tmpfs -o size=64k tmpfs "$1" 2>/dev/null || return 1
    on_exit+=("umount '$1' 2>/dev/null")
}
