#!/usr/bin/env bash
# The command line as a process: exit codes, the summary on standard output,
# the messages on standard error, a Chinese path, the output kept on failure.
#   process_test.sh PROGRAM [EMULATOR...]
# The Windows exe runs under the emulator (Wine); paths are relative, since Wine
# maps the folder it starts in.
set -euo pipefail
program=$(realpath "$1")
shift
emulator=("$@")
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    echo "standard output:" >&2
    cat out.txt >&2
    echo "standard error:" >&2
    cat err.txt >&2
    exit 1
}
status=0
run() {
    status=0
    "${emulator[@]}" "$program" "$@" >out.txt 2>err.txt || status=$?
    # Windows ends lines in CR LF.
    sed -i 's/\r$//' out.txt err.txt
}
expect() {  # exit code, then a part of standard error (empty: nothing to see)
    [[ $status -eq $1 ]] || fail "exit code $status, not $1"
    [[ -z "$2" ]] || grep -qF -- "$2" err.txt || fail "standard error does not say '$2'"
    if [[ $1 -ne 0 ]]; then
        [[ ! -s out.txt ]] || fail "standard output is not empty"
    fi
}

printf '1;\xB3\xA4\xBD\xA3;5;12000\r\n2;Potion;3;50\r\n3;Shield;5;800' >items.txt
printf 'Version=20190101\r\nPotion=0,0,1,1\r\nGone=1,1,1,1' >old.ini
printf '拾取 $3=5\n极品 $4>=10000\n' >weapons.rules
printf '极品 $3=5\n最好 $4>100\n' >bad.rules
mkdir 更新 folder

echo "--- a run: the file, one line on standard output"
run --export items.txt --marks old.ini --rules weapons.rules --date 2019-11-22 --out 更新/极品.ini
expect 0 ""
[[ $(cat out.txt) == "共 3 个物品；1 个物品取得了 old.ini 中的标记；规则文件 weapons.rules 符合 2 个物品；已写入 更新/极品.ini" ]] ||
    fail "the summary"
printf 'Version=20191122\r\n\xB3\xA4\xBD\xA3=1,1,1,1\r\nPotion=0,0,1,1\r\nShield=0,0,1,1' >expected.ini
cmp expected.ini 更新/极品.ini || fail "the written file"

echo "--- failures: exit codes, messages, the output as it was"
run --export missing.txt --out 更新/极品.ini
expect 1 "载入失败：无法读取物品文件（文件不存在）。"
run --export items.txt --rules bad.rules --out 更新/极品.ini
expect 1 "第 2 行：未知的标记等级“最好”"
run --export items.txt --out folder
expect 2 "原因：该路径是一个文件夹"
run --export items.txt --bogus
expect 64 "用法错误：未知的选项 --bogus"
cmp expected.ini 更新/极品.ini || fail "a failed run changed the output"
run --export items.txt --out items.txt
expect 64 "--out 与 --export items.txt 是同一个文件"
cmp <(printf '1;\xB3\xA4\xBD\xA3;5;12000\r\n2;Potion;3;50\r\n3;Shield;5;800') items.txt ||
    fail "the export was written over"
[[ $(ls 更新) == 极品.ini && -z $(ls folder) ]] || fail "files left behind: $(ls 更新 folder)"

echo "--- a summary that standard output does not take is no success"
status=0
"${emulator[@]}" "$program" --export items.txt --out written.ini >/dev/full 2>err.txt || status=$?
[[ $status -eq 74 ]] || fail "exit code $status with standard output full, not 74"
[[ -s written.ini ]] || fail "the file was not written"
rm written.ini

echo "--- --version, --help"
run --version
expect 0 ""
grep -qx 'bestitem-cli [0-9.]*' out.txt || fail "the version"
run --help
expect 0 ""
grep -qF -- '--rules 文件' out.txt || fail "the help"
echo "cli process: all steps passed"
