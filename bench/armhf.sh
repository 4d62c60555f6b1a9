#!/usr/bin/env bash
# The recorder's CPU: builds a release nvr.cgi for 32-bit ARM (armhf) in build-bench-armhf/,
# measures its stripped size and the instructions of one "/7000" request under qemu-arm, and
# writes them as the last section of bench/results.md, next to the x86-64 figures of
# bench/run.sh (which runs this script at its end). Works on a fresh Debian machine as root
# (installs what it needs); takes about two minutes on 2 cores, most of it the build.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$repo/build-bench-armhf
work=$repo/bench/work/armhf
root=$work/root
results=$repo/bench/results.md
section="## On the recorder's CPU (32-bit ARM)"

scripts/install-armhf-deps.sh
emulator=$(command -v qemu-arm-static)

# --- release build, as bench/run.sh builds for x86-64 ------------------------------------------
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" \
    -DNVR_SANITIZE=OFF -DNVR_DEVICE_BUILD=OFF -DNVR_FUZZ=OFF -DNVR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target nvr_cgi daemon_standin qvdb_admin

rm -rf "$work"
mkdir -p "$work/bin" "$root/mnt/nand/app" "$root/var/run" "$root/tmp" "$root/dev/shm"
cp "$build/nvr.cgi" "$work/bin/nvr.cgi"
arm-linux-gnueabihf-strip "$work/bin/nvr.cgi"

# --- device root with the stand-in and a stored time record, as for x86-64 ----------------------
standin_pid=
cleanup() {
    [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$emulator" "$build/tools/daemon_standin/daemon_standin" --root "$root" 2>"$work/standin.log" &
standin_pid=$!
for _ in $(seq 200); do
    [ -S "$root/var/run/qvsocket" ] && break
    sleep 0.05
done
[ -S "$root/var/run/qvsocket" ] || {
    echo "bench/armhf: the daemon stand-in did not start:"
    cat "$work/standin.log"
    exit 1
}

run_cgi() {  # method path body [emulator options...]
    local method=$1 path=$2 body=$3
    shift 3
    printf '%s' "$body" | env -i NVR_ROOT="$root" PATH=/usr/bin:/bin GATEWAY_INTERFACE=CGI/1.1 \
        REQUEST_METHOD="$method" PATH_INFO="$path" CONTENT_TYPE=application/json \
        CONTENT_LENGTH=${#body} REMOTE_ADDR=127.0.0.1 "$emulator" "$@" "$work/bin/nvr.cgi"
}
# "/7000" without the request check, as the x86-64 row it stands next to.
NVR_ROOT=$root "$emulator" "$build/tools/qvdb_admin/qvdb_admin" set-param session_check 0
time_body='{"ntpEnable":1,"dstEnable":0,"timeZone":"GMT+08:00","timeZoneName":"Asia/Shanghai","ntpServer":"pool.ntp.org","syncEnable":1,"syncInterval":1440,"syncPc":0}'
run_cgi POST /7001 "$time_body" >/dev/null
run_cgi GET /7000 "" | grep -q '"syncPc"' || {
    echo "bench/armhf: \"/7000\" did not answer the time settings"
    exit 1
}
# One instruction per translated block, every block logged as it runs: the log has a line for
# each instruction the process executes, the loader's included (as callgrind counts on x86-64).
instructions=$(run_cgi GET /7000 "" -singlestep -d nochain,exec -D /dev/fd/3 3>&1 >/dev/null |
    grep -c '^Trace')

# --- the section -------------------------------------------------------------------------------
needed=$(readelf -d "$work/bin/nvr.cgi" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | paste -sd' ')
armhf_row=$(arm-linux-gnueabihf-size "$work/bin/nvr.cgi" | awk -v bytes="$(stat -c %s "$work/bin/nvr.cgi")" \
    -v count="$instructions" -v needed="$needed" 'NR == 2 {
        printf "| armhf (qemu-arm) | %d | %d | %d | %d | %.2f M | %s |", bytes, $1, $2, $3, count / 1e6, needed }')
# The x86-64 figures of bench/run.sh: the stripped size row and the callgrind row of "/7000".
x86_row=$(awk -F' *\\| *' '
    $2 == "nvr.cgi" && $3 ~ /^[0-9]+$/ { size = sprintf("%s | %s | %s | %s", $3, $4, $5, $6); needed = $7 }
    $2 == "nvr.cgi /7000" && $3 ~ / M$/ { count = $3 }
    END { if (size != "") printf "| x86-64 (callgrind) | %s | %s | %s |", size, count == "" ? "–" : count, needed }
    ' "$results" 2>/dev/null || true)

{
    [ ! -f "$results" ] || awk -v section="$section" '
        $0 == section { skip = 1; next }
        skip && /^## / { skip = 0 }
        !skip' "$results" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
    echo
    echo "$section"
    echo
    echo "Measured by \`bench/armhf.sh\` on $(date -u +%Y-%m-%d) at commit" \
        "$(git rev-parse --short HEAD 2>/dev/null || echo '?'): nvr.cgi cross-built for armhf" \
        "as the release build above (-O2, SQLite and json-c from Debian's armhf archives linked" \
        "in), stripped. Instructions of one \"/7000\" request, the whole process with its loader," \
        "counted by qemu-arm running one instruction at a time; the x86-64 row repeats the" \
        "figures above."
    echo
    echo "| nvr.cgi | file bytes | text | data | bss | \"/7000\" instructions | needed libraries |"
    echo "|---|---:|---:|---:|---:|---:|---|"
    echo "$armhf_row"
    [ -z "$x86_row" ] || echo "$x86_row"
} >"$work/results.md"
mv "$work/results.md" "$results"
sed -n "/^$section\$/,\$p" "$results"
