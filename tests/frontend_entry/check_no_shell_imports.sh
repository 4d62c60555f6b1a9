#!/bin/sh
# Fails when the executable imports a C library function that runs a shell (system, popen):
# every program the back end starts is started with an argument vector.
#   check_no_shell_imports.sh <executable>
set -u
if [ $# -ne 1 ]; then
    echo "usage: $0 <executable>" >&2
    exit 2
fi
imports=$(nm -D --undefined-only "$1") || {
    echo "cannot read the dynamic symbols of $1" >&2
    exit 2
}
found=$(printf '%s\n' "$imports" | awk '{ sub(/@.*/, "", $NF); print $NF }' |
        grep -xE 'system|popen' || true)
if [ -n "$found" ]; then
    echo "$1 imports:" $found >&2
    exit 1
fi
echo "$1 imports neither system nor popen"
