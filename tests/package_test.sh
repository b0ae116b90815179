#!/usr/bin/env bash
# The packages as a user gets them: the Debian package installed with apt-get,
# its menu entry checked, the program started from the path the entry names,
# closed with Esc, the command line run and its manual rendered, the package
# removed; the Windows zip unpacked into an empty folder, its exe started under
# Wine on its own and its command line's exe writing what the Linux one wrote.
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
command=$(sed -n 's/^Exec=//p' "$entry")
[[ $command == "bestitem-tool %F" ]] || fail "the menu entry runs '$command', not 'bestitem-tool %F'"
program=$(command -v bestitem-tool) || fail "the menu entry's bestitem-tool is not on the path"
[[ -s /usr/share/doc/bestitem-tool/copyright ]] || fail "no copyright file"

step "the command line: without Qt or X11, writes the file; its manual renders"
cli=/usr/bin/bestitem-cli
[[ -x $cli ]] || fail "no $cli"
if ldd "$cli" | grep -qiE 'libQt|libX11|libxcb'; then
    fail "bestitem-cli links Qt or X11: $(ldd "$cli")"
fi
[[ $("$cli" --version) == "bestitem-cli $version" ]] || fail "bestitem-cli --version"
printf '1;Sword;5\r\n2;\xB3\xA4\xBD\xA3;3' >"$work/items.txt"
printf '极品 $3=5\n' >"$work/sword.rules"
(cd "$work" && "$cli" --export items.txt --rules sword.rules --date 2019-11-22 --out linux.ini) >/dev/null ||
    fail "bestitem-cli ended with $?"
printf 'Version=20191122\r\nSword=1,1,1,1\r\n\xB3\xA4\xBD\xA3=0,0,0,0' | cmp - "$work/linux.ini" ||
    fail "bestitem-cli wrote other bytes"
# Minimal Debian images install no manuals (dpkg's path-exclude): the package's own is read.
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
for manual_case in "bestitem-cli:--export" "bestitem-tool:Shift+F10"; do
    manual=usr/share/man/man1/${manual_case%%:*}.1.gz
    [[ -s "$work/deb/$manual" ]] || fail "the package holds no $manual"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/deb/$manual" >"$work/manual.txt" 2>"$work/manual.log" ||
        fail "man -l $manual: $(cat "$work/manual.log")"
    [[ ! -s "$work/manual.log" ]] || fail "$manual renders with warnings: $(cat "$work/manual.log")"
    grep -qF -- "${manual_case#*:}" "$work/manual.txt" || fail "$manual does not render"
done

step "start the installed program from the menu entry's path; Esc ends it with 0"
start_display
unset QT_QPA_PLATFORM
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
# The first start on a fresh machine may build the font caches.
main=$(window_named "Quellar" 600) || fail "the installed program shows no window: $(cat "$work/program.log")"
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
[[ ! -e "$program" && ! -e "$cli" ]] || fail "the programs are still there after the removal"
on_exit=()

step "the Windows zip: the exe, the command line's exe and a read-me; started alone under Wine"
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$source_dir/$zip")
[[ $(ls "$work/unzipped" | wc -l) -eq 3 && -f "$work/unzipped/bestitem-cli.exe" ]] ||
    fail "the zip holds: $(ls "$work/unzipped")"
exe_bytes=$(stat -c %s "$work/unzipped/bestitem-tool.exe")
((exe_bytes <= 700 * 1024)) || fail "the zip's exe is $exe_bytes bytes, more than 700 KB"
for setting in PerMonitorV2 longPathAware; do
    grep -q "$setting" "$work/unzipped/bestitem-tool.exe" || fail "the exe's manifest lacks $setting"
done
grep -q longPathAware "$work/unzipped/bestitem-cli.exe" || fail "bestitem-cli.exe's manifest lacks longPathAware"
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
# Relative paths: Wine maps the folder it starts in.
(cd "$work" && /usr/lib/wine/wine64 unzipped/bestitem-cli.exe --export items.txt \
    --rules sword.rules --date 2019-11-22 --out windows.ini) >/dev/null ||
    fail "the zip's bestitem-cli.exe ended with $?"
cmp "$work/linux.ini" "$work/windows.ini" || fail "the zip's bestitem-cli.exe wrote other bytes"
echo "packages: all steps passed"
