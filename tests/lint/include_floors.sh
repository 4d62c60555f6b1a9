#!/usr/bin/env bash
# The floors point down only: platform < frontend < core < modules < tools. Fails listing every
# include that points up (platform/ or frontend/ including core/, modules/ or tools/; core/
# including modules/ or tools/; modules/ including tools/) and every include of one module's
# files by another module (modules/<a>/ including modules/<b>/; the kit's own headers at the
# top of modules/ are shared).
set -u
cd "$1" || exit 2
includes() {  # folder: "file:line:#include "path"" for each quoted include under the folder
    grep -rnE '^\s*#\s*include\s+"' "$1" --include='*.cpp' --include='*.h' --include='*.c'
}
up=$(
    includes platform | grep -E '"(frontend|core|modules|tools)/'
    includes frontend | grep -E '"(core|modules|tools)/'
    includes core | grep -E '"(modules|tools)/'
    includes modules | grep -E '"tools/'
)
across=$(includes modules | awk -F: '
    match($0, /"modules\/[a-z_0-9]+\//) {
        split($1, from, "/")
        to = substr($0, RSTART + 9, RLENGTH - 10)
        if (from[2] != to && from[3] != "") print
    }')
status=0
if [ -n "$up" ]; then
    echo "includes that point to a higher floor:"
    echo "$up"
    status=1
fi
if [ -n "$across" ]; then
    echo "modules that include another module's files:"
    echo "$across"
    status=1
fi
exit $status
