#!/usr/bin/env bash
# The packages as a user gets them: the Debian package installed with apt-get,
# its menu entry checked, the program started from the path the entry names,
# closed with Esc, the package removed; the Windows zip unpacked into an empty
# folder and its exe started under Wine on its own.
# Installs into this machine: run it where that is allowed (CI's throw-away
# machine, as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

work=$(mktemp -d)
source tests/e2e/lib.sh
source scripts/wine-env.sh

step "make the packages"
scripts/package.sh
deb=$(ls dist/bestitem-tool_*_amd64.deb)
zip=$(ls dist/bestitem-tool-*-windows-x64.zip)
version=$(sed -n 's/^project(bestitem_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $deb == "dist/bestitem-tool_${version}_amd64.deb" ]] || fail "the package is $deb"
[[ $zip == "dist/bestitem-tool-${version}-windows-x64.zip" ]] || fail "the zip is $zip"

step "install the Debian package with apt-get"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -q "./$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
on_exit+=("\"\${sudo_cmd[@]}\" apt-get remove -y -q bestitem-tool >/dev/null 2>&1")
entry=/usr/share/applications/bestitem-tool.desktop
desktop-file-validate "$entry" || fail "the menu entry does not validate"
for size in 16 32 48 256; do
    [[ -s /usr/share/icons/hicolor/${size}x${size}/apps/bestitem-tool.png ]] || fail "no ${size}px icon"
done
program=$(sed -n 's/^Exec=//p' "$entry")
[[ -x "$program" ]] || fail "the menu entry names '$program', which is not there"
[[ -s /usr/share/doc/bestitem-tool/copyright ]] || fail "no copyright file"

step "start the installed program from the menu entry's path; Esc ends it with 0"
start_display
unset QT_QPA_PLATFORM
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
main=$(window_named "Quellar") || fail "the installed program shows no window"
start_folder=$(readlink "/proc/$program_pid/cwd")
[[ "$start_folder" == "$(cd ~ && pwd -P)" ]] ||
    fail "the installed program works in $start_folder, not in the user's home folder"
xdotool windowfocus --sync "$main"
settle 0.5
xdotool key Escape
status=0
wait "$program_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit code $status"

step "remove the package"
"${sudo_cmd[@]}" apt-get remove -y -q bestitem-tool >/dev/null
[[ ! -e "$program" ]] || fail "the program is still there after the removal"
on_exit=()

step "the Windows zip: one exe and a read-me, started alone under Wine"
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$source_dir/$zip")
[[ $(ls "$work/unzipped" | wc -l) -eq 2 ]] || fail "the zip holds: $(ls "$work/unzipped")"
kill "${pids[@]}" 2>/dev/null || true
pids=()
start_display --window-manager
wine_env_start "$work/prefix"
on_exit+=(wine_env_stop)
/usr/lib/wine/wine64 "$work/unzipped/bestitem-tool.exe" >"$work/wine.log" 2>&1 &
exe_pid=$!
pids+=($exe_pid)
main=$(window_named "Quellar" 300) || fail "the zip's exe shows no window"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
settle 0.5
xdotool key Escape
status=0
wait "$exe_pid" || status=$?
[[ $status -eq 0 ]] || fail "the zip's exe ended with $status"
echo "packages: all steps passed"
