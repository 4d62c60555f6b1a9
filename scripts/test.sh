#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every fuzz target for a
# short bounded time, lints docs/openapi.json, then the whole test suite (the API page test in
# Chromium included) and the instruction budget (bench/budget.sh); then the same suite
# cross-built for the recorder's 32-bit ARM under qemu-arm (scripts/test-armhf.sh).
#   NVR_FUZZ_SECONDS  seconds per fuzz target (default 10)
#   NVR_ARMHF=0       skips the armhf run
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's Chromium drives the API page test; npm brings the OpenAPI linter and the browser
# driver (tests/browser/package-lock.json) and Swagger UI (tools/api_page).
scripts/install-deps.sh chromium chromium-driver nodejs npm curl
npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error >/dev/null
npm ci --prefix tools/api_page --no-audit --no-fund --loglevel=error >/dev/null

jobs=$(nproc)
# The test build shortens the reply-wait poll and the send retry to 200 us, so that no test
# sleeps through a real wait of the daemon link.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DNVR_SANITIZE=ON \
      -DNVR_POLL_UNIT_US=200 -DNVR_RETRY_UNIT_US=200 >/dev/null
cmake --build build-test -j"$jobs"

if [ -f tests/fuzz/CMakeLists.txt ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNVR_FUZZ=ON -DNVR_BUILD_TESTS=OFF -DNVR_POLL_UNIT_US=1 >/dev/null
    cmake --build build-fuzz -j"$jobs" --target fuzzers
    tests/fuzz/run_fuzzers.sh build-fuzz "${NVR_FUZZ_SECONDS:-10}"
fi

# docs/openapi.json against the OpenAPI 3.1 rules (its currency is a CTest test).
tests/browser/node_modules/.bin/redocly lint --config tests/browser/redocly.yaml docs/openapi.json

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j2 --timeout 600

# The instruction budget of a few bench cases: a release nvr.cgi under callgrind (counts, not
# times; bench/budget.tsv).
bench/budget.sh

# The recording download's three threads under ThreadSanitizer (a few seconds).
scripts/tsan-download.sh >/dev/null

# The recorder's word size: 4-byte pointers and long, 32-bit ARM.
[ "${NVR_ARMHF:-1}" = 0 ] || scripts/test-armhf.sh
