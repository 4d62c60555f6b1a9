#!/usr/bin/env bash
# The instruction budget: counts the instructions of each case of bench/budget.tsv (one request
# of a release nvr.cgi as a fresh process, loader and exit included, under callgrind) on the
# bench's fully configured device root, and fails when a case exceeds its budget. Counts do not
# depend on the machine's load, so this is a check of the test command, not a timing.
#   bench/budget.sh            builds the release tree build-bench/ (shared with bench/run.sh)
#   BUDGET_WORK                device root and callgrind files (default bench/work-budget)
#   BUDGET_PROGRAM             the nvr.cgi to count (default the release build's)
# A budget is raised only by a commit that says why (bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$repo/build-bench
work=${BUDGET_WORK:-$repo/bench/work-budget}
cases=$repo/bench/budget.tsv
program=${BUDGET_PROGRAM:-$build/nvr.cgi}

command -v valgrind >/dev/null || { echo "budget: valgrind is missing (scripts/install-deps.sh)" >&2; exit 1; }
source "$repo/bench/prepare.sh"
rm -rf "$work"
mkdir -p "$work"
bench_configure
cmake --build "$build" -j"$(nproc)" --target nvr_cgi daemon_standin qvdb_admin \
    bench_fill_config >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    exit 1
}
trap bench_stop_standin EXIT
bench_prepare_root

failed=0
printf '%-28s %12s %12s %7s\n' case instructions budget used
while IFS=$'\t' read -r label method path body budget; do
    [ -n "$label" ] && [ "${label:0:1}" != "#" ] || continue
    [ "$body" != - ] || body=
    body=${body//@time_body@/$time_body}
    bench_sign_in
    count=$(BENCH_TOTAL_ONLY=1 bench_instructions "$label" "$program" "$method" "$path" \
        "$body")
    verdict=
    if [ -z "$count" ] || [ "$count" -eq 0 ] || [ "$count" -gt "$budget" ]; then
        verdict="  OVER BUDGET"
        failed=1
    fi
    printf '%-28s %12s %12s %6s%%%s\n' "$label" "${count:-?}" "$budget" \
        "$(( ${count:-0} * 100 / budget ))" "$verdict"
done <"$cases"
if [ "$failed" = 1 ]; then
    echo "budget: a case exceeds its instruction budget (bench/budget.tsv; callgrind files in $work)" >&2
    exit 1
fi
echo "budget: every case within its instruction budget"
