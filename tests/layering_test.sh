#!/usr/bin/env bash
# The layers point one way: items <- formats <- app <- the front ends (the Qt
# and Win32 windows, the command line). A file may include only its own layer
# and those below it, and only the front ends may include a toolkit or
# windowing header.
set -uo pipefail
root=$1
cd "$root"
status=0
check() {  # layer, then the layers it must not include
    local layer=$1
    shift
    for banned in "$@"; do
        hits=$(grep -rn --include='*.h' --include='*.cpp' -E "#include [<\"]$banned/" "$layer" || true)
        if [[ -n "$hits" ]]; then
            echo "$layer must not include $banned/:"
            echo "$hits"
            status=1
        fi
    done
}
check items formats app shell win32 cli
check formats app shell win32 cli
check app shell win32 cli
check shell win32 cli
check win32 shell cli
check cli shell win32

# Operating-system calls sit in the platform folders (posix/, win32/) of the core
# and of the command line.
toolkit=$(find items formats app cli -name '*.h' -o -name '*.cpp' | grep -v -E '/(posix|win32)/' |
    xargs grep -ln -E '#include [<"](Q[A-Za-z]+|xcb/|X11/|windows\.h|unistd\.h|sys/|fcntl\.h|dirent\.h)' || true)
if [[ -n "$toolkit" ]]; then
    echo "toolkit or operating-system headers outside the front ends and platform files:"
    echo "$toolkit"
    status=1
fi
[[ $status -eq 0 ]] && echo "layers point one way"
exit $status
