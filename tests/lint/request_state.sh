#!/usr/bin/env bash
# The persistent mode serves many requests in one process: state that a handler or its reply
# callback keeps in a variable of static storage must be put back after every request. A file of
# core/ or modules/ that defines such a variable (a namespace-scope g_ variable, or a static
# local that is not constant) registers a reset in the same file (NVR_RESET_AFTER_REQUEST), or
# says on the line before that the variable holds for the whole process ("// process-wide:").
# Fails listing the files that do neither.
set -u
cd "$1" || exit 2
mutable_global='^(std::|[A-Za-z_][A-Za-z0-9_:<>, ]*[ *&])g_[a-z0-9_]+(\[[^]]*\])?( = [^;]*|\{[^}]*\})?;'
static_local='^\s+static [^(]*(=[^=]|;|\{)'
fails=0
for file in $(grep -rlE "$mutable_global|$static_local" core modules --include='*.cpp'); do
    lines=$( (grep -nE "$mutable_global" "$file"; grep -nE "$static_local" "$file") |
            grep -vE 'static (constexpr|const|inline constexpr)|\bconst\b.*=|static_assert|\(\) \{$')
    [ -n "$lines" ] || continue
    grep -q 'NVR_RESET_AFTER_REQUEST' "$file" && continue
    while IFS= read -r line; do
        number=${line%%:*}
        previous=$(sed -n "$((number - 1))p" "$file")
        case "$previous" in *"// process-wide:"*) continue ;; esac
        echo "$file:$line"
        fails=1
    done <<<"$lines"
done
if [ "$fails" != 0 ]; then
    echo "state kept between requests without a reset (NVR_RESET_AFTER_REQUEST, frontend/request_state.h)"
    exit 1
fi
