#!/usr/bin/env bash
# Cross-builds the project with its tests for the recorder's CPU (32-bit ARM, armhf) in
# build-armhf/ and runs the whole suite under qemu-arm. No sanitizers; the reply-wait and retry
# units are 1 ms instead of the native test build's 0.2 ms, since emulated processes start and
# answer several times slower. Installs what it needs (Debian packages, as root).
#   NVR_ARMHF_BINFMT=0  do not register qemu-arm with binfmt_misc: the harness then puts the
#                       emulator in front of the programs it starts (NVR_TEST_EMULATOR)
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

scripts/install-armhf-deps.sh libgtest-dev:armhf
emulator=$(command -v qemu-arm-static)

# --- build --------------------------------------------------------------------------------------
cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Debug -DNVR_SANITIZE=OFF \
    -DNVR_POLL_UNIT_US=1000 -DNVR_RETRY_UNIT_US=1000 >/dev/null
cmake --build build-armhf -j"$(nproc)"

# --- running armhf programs ----------------------------------------------------------------------
# CTest runs every test under the emulator named in the toolchain file. The tests start programs
# of their own (nvr.cgi, the stand-in, tools): the kernel runs them through qemu-arm once it is
# registered with binfmt_misc; where that cannot be done, the harness puts the emulator in front.
binfmt=/proc/sys/fs/binfmt_misc
register_qemu_arm() {
    [ -e "$binfmt/register" ] ||
        "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || return 0
    [ -e "$binfmt/qemu-arm" ] ||
        "${sudo_cmd[@]}" sh -c "cat /usr/lib/binfmt.d/qemu-arm.conf >$binfmt/register" \
            2>/dev/null || return 0
    echo 1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-arm" >/dev/null 2>&1 || true
}
# An armhf program that the kernel can run answers an unknown option with its usage (status 2).
runs_directly() {
    local status=0
    "$1" --usage >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ]
}
use_binfmt=${NVR_ARMHF_BINFMT:-1}
[ "$use_binfmt" = 0 ] || register_qemu_arm
if [ "$use_binfmt" != 0 ] && runs_directly build-armhf/tools/daemon_standin/daemon_standin; then
    echo "test-armhf: armhf programs run through binfmt_misc"
    unset NVR_TEST_EMULATOR
else
    echo "test-armhf: armhf programs started through $emulator"
    export NVR_TEST_EMULATOR=$emulator
fi

# --- tests ----------------------------------------------------------------------------------------
ctest --test-dir build-armhf --output-on-failure -j2 --timeout 600
