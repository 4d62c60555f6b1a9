#!/usr/bin/env bash
# Runs the recording download's frame pipeline under ThreadSanitizer: the handler thread, a
# receive thread feeding pieces and the writer task (tests/modules/stream/remote_backup_test.cpp,
# with the pipeline, the AVI writer and the debug log it uses), built apart in build-tsan/.
# Part of scripts/test.sh; takes a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-tsan
mkdir -p "$out"
g++ -std=c++20 -O1 -g -fsanitize=thread -fno-omit-frame-pointer -I. \
    -DNVR_POLL_UNIT_US=200 -D_FILE_OFFSET_BITS=64 \
    tests/modules/stream/remote_backup_test.cpp modules/stream/remote_backup.cpp \
    platform/qvavi/qv_avi.cpp platform/debuglog/debug_log.cpp platform/devroot/device_root.cpp \
    -lgtest -lgtest_main -pthread -o "$out/remote_backup_tsan"
# The debug log goes to a device root of its own.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
NVR_ROOT="$root" TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/remote_backup_tsan"
