#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting from the committed
# seeds, and fails when any target finds a crash, a leak or a broken check.
#
#   run_fuzzers.sh <fuzz-build-dir> <seconds-per-target>
#
# Corpora, findings and the targets' temporary device roots stay under <fuzz-build-dir>.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 <fuzz-build-dir> <seconds-per-target>" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
seconds=$2
seeds_dir=$(cd "$(dirname "$0")" && pwd)/seeds
targets=(fuzz_multipart fuzz_cookie fuzz_request_text fuzz_json_shapes fuzz_schedule_codec
         fuzz_action_codecs fuzz_dispatch)

work_dir="$build_dir/fuzz-work"
mkdir -p "$work_dir/tmp" "$work_dir/artifacts"

passed=0
failed=0
for target in "${targets[@]}"; do
    binary="$build_dir/tests/fuzz/$target"
    corpus="$work_dir/corpus/$target"
    mkdir -p "$corpus"
    if [ ! -x "$binary" ]; then
        echo "$target: not built ($binary)" >&2
        failed=$((failed + 1))
        continue
    fi
    echo "== $target for ${seconds}s"
    if TMPDIR="$work_dir/tmp" "$binary" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work_dir/artifacts/$target-" \
        "$corpus" "$seeds_dir/$target" >"$work_dir/$target.log" 2>&1; then
        tail -n 12 "$work_dir/$target.log" | grep -E "stat::number_of_executed_units|Done" || true
        passed=$((passed + 1))
    else
        echo "$target: FAILED, log $work_dir/$target.log" >&2
        tail -n 40 "$work_dir/$target.log" >&2
        failed=$((failed + 1))
    fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
