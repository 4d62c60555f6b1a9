#!/usr/bin/env bash
# What one request costs. Builds a release nvr.cgi and the bench programs in build-bench/,
# prepares a device root in bench/work/ holding the configuration of a fully configured
# 64-channel recorder, starts the daemon stand-in, measures, writes bench/results.md and prints
# it. The throughput behind lighttpd puts the persistent mode (FastCGI, bench/fastcgi.sh) beside
# the CGI. Works on a fresh Debian machine as root (installs what it needs). Takes about five
# minutes on 2 cores.
#   BENCH_RUNS      timed runs of each case (default 400; a quarter of them for "/7001")
#   BENCH_SECONDS   length of each throughput measurement in seconds (default 3)
#   BENCH_PROFILE   0 skips the instruction counts under callgrind (default 1)
#   BENCH_ARMHF     0 skips the armhf figures of bench/armhf.sh (default 1)
#   BENCH_LEAK      0 skips the persistent mode's leak check of bench/leak.sh (default 1)
#   BENCH_FASTCGI_PROCS  processes in each FastCGI pool behind lighttpd (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${BENCH_RUNS:-400}
seconds=${BENCH_SECONDS:-3}
profile=${BENCH_PROFILE:-1}
build=$repo/build-bench
work=$repo/bench/work
root=$work/root
results=$repo/bench/results.md

# --- what the run needs ----------------------------------------------------------------------
install_missing() {
    local packages=(cmake g++ make pkg-config libjson-c-dev libsqlite3-dev nettle-dev binutils
                    lighttpd wrk libfcgi-dev spawn-fcgi curl)
    [ "$profile" = 0 ] || packages+=(valgrind)
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
}
install_missing

# --- release build: -O2, no sanitizers, device root from NVR_ROOT, no tests -------------------
source "$repo/bench/prepare.sh"
bench_configure
cmake --build "$build" -j2 --target bench_runner bench_floor_cgi bench_floor_static_cgi \
    bench_page_floor_cgi bench_page_floor_static_cgi bench_empty_c bench_empty_cxx
# The floors in an accept loop, when libfcgi is there (the persistent mode's floors).
cmake --build "$build" -j2 --target bench_floor_fcgi bench_page_floor_fcgi 2>/dev/null ||
    echo "bench: no floor.fcgi (libfcgi-dev missing): the FastCGI floor is left out"
have_nvr=1
cmake --build "$build" -j2 --target nvr_cgi daemon_standin qvdb_admin bench_ipc_probe \
    bench_store_cgi bench_fill_config || {
    echo "bench: nvr.cgi, the stand-in or the admin tool did not build; measuring the floor only"
    have_nvr=0
}
runner=$build/bench/bench_runner

# --- device root, stripped programs, database, stand-in ----------------------------------------
lighttpd_pid=
fastcgi_pid=
cleanup() {
    [ -z "$lighttpd_pid" ] || kill "$lighttpd_pid" 2>/dev/null || true
    [ -z "$fastcgi_pid" ] || kill "$fastcgi_pid" 2>/dev/null || true
    bench_stop_standin
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$work"
root=$work/root
mkdir -p "$work/bin" "$work/www" "$root"
# The recorder ships stripped programs; the unstripped ones stay in the build for profiling.
for program in floor.cgi floor_static.cgi page_floor.cgi page_floor_static.cgi store.cgi \
    bench_empty_c bench_empty_cxx; do
    find "$build/bench" -maxdepth 1 -name "$program" -exec cp {} "$work/bin/" \;
done
[ "$have_nvr" = 0 ] || cp "$build/nvr.cgi" "$work/bin/nvr.cgi"
strip "$work"/bin/*
"$runner" prepare-floor "$root/bench_floor.db"

if [ "$have_nvr" = 1 ]; then
    bench_prepare_root || exit 1
    # The same configuration with the request check off, for "/7000" without the check.
    unchecked=$work/root-unchecked
    mkdir -p "$unchecked/mnt/nand" "$unchecked/var/run" "$unchecked/tmp"
    cp -r "$root/mnt/nand/app" "$unchecked/mnt/nand/app"
    NVR_ROOT=$unchecked "$build/tools/qvdb_admin/qvdb_admin" set-param session_check 0
fi

# --- process cost: every case a fresh process, CGI environment, interleaved runs ---------------
writes=$(((runs + 3) / 4))  # "/7001" stores the time record at every run
cases=$work/cases.tsv
{
    printf 'empty C program\t%d\t-\t%s\tGET\t/7000\t-\n' "$runs" "$work/bin/bench_empty_c"
    printf 'empty C++ program\t%d\t-\t%s\tGET\t/7000\t-\n' "$runs" "$work/bin/bench_empty_cxx"
    printf 'floor CGI\t%d\t"syncPc"\t%s\tGET\t/7000\t-\n' "$runs" "$work/bin/floor.cgi"
    printf 'static floor CGI\t%d\t"syncPc"\t%s\tGET\t/7000\t-\n' "$runs" \
        "$work/bin/floor_static.cgi"
    if [ "$have_nvr" = 1 ]; then
        nvr=$work/bin/nvr.cgi
        signed_in="HTTP_COOKIE=$cookie"
        printf 'nvr.cgi /7000\t%d\t"syncPc"\t%s\tGET\t/7000\t-\t\tNVR_ROOT=%s\n' "$runs" \
            "$nvr" "$unchecked"
        printf 'nvr.cgi /7000 signed in\t%d\t"syncPc"\t%s\tGET\t/7000\t-\t\t%s\n' "$runs" \
            "$nvr" "$signed_in"
        printf 'nvr.cgi /6070\t%d\t"%s"\t%s\tGET\t/6070\t-\t\t%s\n' "$runs" "$bench_user" \
            "$nvr" "$signed_in"
        # The real pages of many records against floors that read the same rows and build an
        # answer of the same shape with json-c (bench/page_floor.c).
        printf 'nvr.cgi /2000\t%d\t"mainRtspPort"\t%s\tPOST\t/2000\tapplication/json\t%s\t%s\n' \
            "$runs" "$nvr" '{"chnid":0}' "$signed_in"
        printf 'nvr.cgi /6010\t%d\t"startTime"\t%s\tPOST\t/6010\tapplication/json\t%s\t%s\n' \
            "$runs" "$nvr" '{"chnid":0}' "$signed_in"
        for page in /2000 /6070 /6010; do
            printf 'page floor %s\t%d\t-\t%s\tGET\t%s\t-\n' "$page" "$runs" \
                "$work/bin/page_floor.cgi" "$page"
            printf 'static page floor %s\t%d\t-\t%s\tGET\t%s\t-\n' "$page" "$runs" \
                "$work/bin/page_floor_static.cgi" "$page"
        done
        # A relay: the DDNS status asked of the daemon and its reply answered.
        printf 'nvr.cgi /7094 relay\t%d\t"status"\t%s\tGET\t/7094\t-\t\t%s\n' "$runs" "$nvr" \
            "$signed_in"
        # Refused from an address of its own: its failures delay that address only.
        printf 'nvr.cgi /1000 refused\t%d\t"type": -1\t%s\tPOST\t/1000\tapplication/json\t%s\t%s\n' \
            "$runs" "$nvr" "$refused_body" "REMOTE_ADDR=127.0.0.2"
        printf 'nvr.cgi /1000 signed in\t%d\t"sessionId"\t%s\tPOST\t/1000\tapplication/json\t%s\n' \
            "$runs" "$nvr" "$login_body"
        printf 'nvr.cgi unknown id /9999\t%d\t-\t%s\tGET\t/9999\t-\n' "$runs" "$nvr"
        printf 'nvr.cgi /7001\t%d\tOK\t%s\tPOST\t/7001\tapplication/json\t%s\t%s\n' \
            "$writes" "$nvr" "$time_body" "$signed_in"
        store=$work/bin/store.cgi
        printf 'store: one camera record\t%d\t"httpsPort"\t%s\tGET\t/camera\t-\n' "$runs" "$store"
        printf 'store: 12-record page\t%d\t"ptzParams"\t%s\tGET\t/page\t-\n' "$runs" "$store"
        printf 'store: record write\t%d\t"OK"\t%s\tGET\t/write\t-\n' "$writes" "$store"
        printf 'store: page of 50 plates of 10,000\t%d\t"count": 50\t%s\tGET\t/plates\t-\n' \
            "$runs" "$store"
    fi
} >"$cases"
echo "bench: timing $(($(wc -l <"$cases"))) cases"
"$runner" cgi --cases "$cases" --tsv "$work/cost.tsv" --md "$work/cost.md" \
    --memory-md "$work/memory.md" --answers "$work/answers.txt" --reference "floor CGI" \
    --reference "static floor CGI" \
    --env "NVR_ROOT=$root" --env "PATH=/usr/bin:/bin" || echo "bench: some runs failed (above)"

schema_note() {  # database label
    [ -f "$1" ] || return 0
    local tables bytes mode
    read -r tables bytes mode < <("$runner" schema-size "$1")
    printf '%s (tables: %s, schema SQL: %s bytes, journal: %s, file: %s KiB)' "$2" "$tables" \
        "$bytes" "$mode" "$(($(stat -c %s "$1") / 1024))"
}
schemas="$(schema_note "$root/bench_floor.db" "floor database")"
[ "$have_nvr" = 0 ] ||
    schemas="$(schema_note "$root/mnt/nand/app/qvdb.db" "qvdb.db"); $schemas"

figure() {  # label column: one figure of the cost table
    awk -F'\t' -v label="$1" -v column="$2" \
        'NR == 1 { for (i = 1; i <= NF; i++) index_of[$i] = i; next }
         $1 == label { print $index_of[column] }' "$work/cost.tsv"
}

# --- the request check ---------------------------------------------------------------------------
check_md=
if [ "$have_nvr" = 1 ]; then
    check_md=$(awk -v on="$(figure 'nvr.cgi /7000 signed in' cpu_us)" \
        -v off="$(figure 'nvr.cgi /7000' cpu_us)" 'BEGIN { if (off > 0)
        printf "The request check (session and user read, right checked) costs the signed-in" \
               " \"/7000\" %.3f ms of CPU: **%.3f×** \"/7000\" without the check (target ≤ 1.05×).",
               (on - off) / 1000, on / off }')
fi

# --- real pages against their floors -------------------------------------------------------------
pages_md=
if [ "$have_nvr" = 1 ]; then
    pages_md=$(for page in /2000 /6070 /6010; do
        awk -v page="$page" -v nvr="$(figure "nvr.cgi $page" cpu_us)" \
            -v floor="$(figure "page floor $page" cpu_us)" \
            -v static="$(figure "static page floor $page" cpu_us)" 'BEGIN {
            if (floor > 0 && static > 0)
                printf "| \"%s\" signed in | %.3f | %.3f | **%.2f×** | %.3f | **%.2f×** |\n",
                       page, nvr / 1000, floor / 1000, nvr / floor, static / 1000, nvr / static }'
    done)
fi

# --- the waited exchange ------------------------------------------------------------------------
exchange_md=
if [ "$have_nvr" = 1 ]; then
    probe=$(NVR_ROOT=$root "$build/bench/bench_ipc_probe" 1701 32 200 || echo "0 0 0")
    reply_us=${probe%% *}
    reply_p10=$(echo "$probe" | cut -d' ' -f2)
    exchange_md=$(awk -v set="$(figure 'nvr.cgi /7001' tail_us)" \
        -v set10="$(figure 'nvr.cgi /7001' tail_p10_us)" \
        -v get="$(figure 'nvr.cgi /7000' tail_us)" -v get10="$(figure 'nvr.cgi /7000' tail_p10_us)" \
        -v reply="$reply_us" -v reply10="$reply_p10" 'BEGIN {
        row = "| %d | %s | %.3f ms | %.3f ms |\n"
        printf row, 1, "\"/7001\" from its \"OK\" to its exit", set / 1000, set10 / 1000
        printf row, 2, "\"/7000\" from its answer to its exit (the exit alone)", get / 1000, get10 / 1000
        printf row, 3, "the exchanges after the answer (1 − 2): 1701 waited, 1711, 3485 log record, socket session", (set - get) / 1000, (set10 - get10) / 1000
        printf row, 4, "daemon round trip alone: 1701 → 6701 through the socket library, no CGI process", reply / 1000, reply10 / 1000
        printf "| 5 | **beyond the daemon (3 − 4)**: an upper bound of what the waited exchange adds | **%.3f ms** | %.3f ms |\n", (set - get - reply) / 1000, (set10 - get10 - reply10) / 1000 }')
fi

# --- throughput behind lighttpd: every request a CGI process, or a pool of FastCGI processes ----
source "$repo/bench/fastcgi.sh"
www=$work/www
mkdir -p "$www/cgi-bin"
cp "$work/bin/floor.cgi" "$work/bin/page_floor.cgi" "$www/cgi-bin/"
[ "$have_nvr" = 0 ] || cp "$work/bin/nvr.cgi" "$www/cgi-bin/nvr.cgi"
# The pools: nvr.cgi, and the floors in libfcgi's accept loop when libfcgi is there.
# The measured pool ends its processes after a million requests, so that the figures are the
# mode's own; the same pool with the program's bound (10000 requests) beside it shows what the
# restarts cost.
pools=()
[ "$have_nvr" = 0 ] ||
    pools+=("nvr.cgi=$www/cgi-bin/nvr.cgi=1000000" "bounded/nvr.cgi=$www/cgi-bin/nvr.cgi")
for floor in floor page_floor; do
    [ -f "$build/bench/$floor.fcgi" ] || continue
    cp "$build/bench/$floor.fcgi" "$work/bin/$floor.fcgi"
    strip "$work/bin/$floor.fcgi"
    pools+=("$floor.cgi=$work/bin/$floor.fcgi")
done
port=$("$runner" free-port)
"$repo/scripts/lighttpd-conf.sh" "$work/lighttpd.conf" "$www" "$port" "$root" \
    "$work/lighttpd-error.log"
lighttpd -D -f "$work/lighttpd.conf" &
lighttpd_pid=$!
"$runner" wait-port "$port" 5000
fastcgi_port=$("$runner" free-port)
mkdir -p "$work/sockets"
fastcgi_conf "$work/lighttpd-fastcgi.conf" "$fastcgi_port" "$www" "$root" \
    "$work/lighttpd-fastcgi-error.log" "$work/sockets" "${pools[@]}"
if ((${#pools[@]})); then
    lighttpd -D -f "$work/lighttpd-fastcgi.conf" &
    fastcgi_pid=$!
    # lighttpd listens before it starts the pools, and ends when a pool does not start.
    "$runner" wait-port "$fastcgi_port" 5000 && sleep 0.5 && kill -0 "$fastcgi_pid" 2>/dev/null || {
        echo "bench: the FastCGI server did not start; its rows are left out:"
        tail -n 5 "$work/lighttpd-fastcgi-error.log"
        wait "$fastcgi_pid" 2>/dev/null || true
        fastcgi_pid=
    }
fi
post_script() {  # body: a wrk script that POSTs it as JSON
    printf 'wrk.method = "POST"\nwrk.body = [[%s]]\nwrk.headers["Content-Type"] = "application/json"\n' \
        "$1"
}
post_script '{"chnid":0}' >"$work/post-chnid.lua"
post_script "$time_body" >"$work/post-time.lua"
# label, server (cgi or fastcgi), target, wrk script: the floor CGI first, as every ratio's base.
loads=$work/loads.tsv
{
    printf 'floor CGI\tcgi\t/cgi-bin/floor.cgi/7000\t\n'
    [ ! -f "$work/bin/floor.fcgi" ] ||
        printf 'floor, FastCGI\tfastcgi\t/cgi-bin/floor.cgi/7000\t\n'
    if [ "$have_nvr" = 1 ]; then
        printf 'nvr.cgi "/7000" signed in, CGI\tcgi\t/cgi-bin/nvr.cgi/7000\t\n'
        printf 'nvr.cgi "/7000" signed in, FastCGI\tfastcgi\t/cgi-bin/nvr.cgi/7000\t\n'
        printf 'nvr.cgi "/7000" signed in, FastCGI, 10000 requests a process\tfastcgi\t/cgi-bin/bounded/nvr.cgi/7000\t\n'
        printf 'page floor "/6010", CGI\tcgi\t/cgi-bin/page_floor.cgi/6010\t\n'
        [ ! -f "$work/bin/page_floor.fcgi" ] ||
            printf 'page floor "/6010", FastCGI\tfastcgi\t/cgi-bin/page_floor.cgi/6010\t\n'
        printf 'nvr.cgi "/6010" signed in, CGI\tcgi\t/cgi-bin/nvr.cgi/6010\t%s\n' \
            "$work/post-chnid.lua"
        printf 'nvr.cgi "/6010" signed in, FastCGI\tfastcgi\t/cgi-bin/nvr.cgi/6010\t%s\n' \
            "$work/post-chnid.lua"
        printf 'nvr.cgi "/7094" relay, CGI\tcgi\t/cgi-bin/nvr.cgi/7094\t\n'
        printf 'nvr.cgi "/7094" relay, FastCGI\tfastcgi\t/cgi-bin/nvr.cgi/7094\t\n'
    fi
} >"$loads"
# The waited exchanges, one connection at a time: each page's latency less "/7000"'s.
waits=$work/waits.tsv
: >"$waits"
if [ "$have_nvr" = 1 ]; then
    for mode in CGI FastCGI; do
        server=cgi
        [ "$mode" = CGI ] || server=fastcgi
        printf '%s: "/7000"\t%s\t/cgi-bin/nvr.cgi/7000\t\n' "$mode" "$server"
        printf '%s: "/7094" (3309 waited)\t%s\t/cgi-bin/nvr.cgi/7094\t\n' "$mode" "$server"
        printf '%s: "/7001" (1701 waited, 1711, 3485)\t%s\t/cgi-bin/nvr.cgi/7001\t%s\n' \
            "$mode" "$server" "$work/post-time.lua"
    done >"$waits"
fi
if [ -z "$fastcgi_pid" ]; then
    for list in "$loads" "$waits"; do
        awk -F'\t' '$2 != "fastcgi"' "$list" >"$list.cgi"
        mv "$list.cgi" "$list"
    done
fi
check_target() {  # server target
    local check_port=$port
    [ "$1" = cgi ] || check_port=$fastcgi_port
    "$runner" http-get "$check_port" "$2" "$cookie" >"$work/http-check.txt" || {
        echo "bench: $2 ($1) did not answer 200:"
        cat "$work/http-check.txt"
    } >&2
}
load_all() {  # cases rounds seconds connections
    local round label server target script server_pid load_port
    for round in $(seq 0 "$2"); do
        while IFS=$'\t' read -r label server target script; do
            server_pid=$lighttpd_pid load_port=$port
            [ "$server" = cgi ] || { server_pid=$fastcgi_pid; load_port=$fastcgi_port; }
            # Round 0 warms up (the pools' first requests, the page cache) and is left out.
            if [ "$round" = 0 ]; then
                [ -n "$script" ] || check_target "$server" "$target"
                http_load 0 "$label" "$server_pid" "$load_port" "$target" "$4" 1 "$script" \
                    >/dev/null
            else
                http_load "$round" "$label" "$server_pid" "$load_port" "$target" "$4" "$3" \
                    "$script"
            fi
        done <"$1"
    done
}
# Rounds alternate the targets so that a change of the machine's load hits all alike; each
# round's ratio compares neighbours in time, and the tables give the medians.
rounds=3
load_all "$loads" "$rounds" "$seconds" 4 >"$work/throughput.tsv"
throughput_md=$(http_load_table "$work/throughput.tsv" "floor CGI")
wait_md=
if [ -s "$waits" ]; then
    load_all "$waits" "$rounds" "$seconds" 1 >"$work/waits-load.tsv"
    wait_md=$(http_wait_table "$work/waits-load.tsv")
fi
targets_md=
if [ "$have_nvr" = 1 ]; then
    verdict() {  # value op bound
        awk -v value="$1" -v op="$2" -v bound="$3" 'BEGIN {
            if (value == "–") print "–"
            else if (op == ">=") print (value >= bound ? "yes" : "**no**")
            else print (value <= bound ? "yes" : "**no**") }'
    }
    target_row() {  # text value op bound
        printf '| %s | %s× | %s |\n' "$1" "$2" "$(verdict "$2" "$3" "$4")"
    }
    fast='nvr.cgi "/7000" signed in, FastCGI'
    page_fast='nvr.cgi "/6010" signed in, FastCGI'
    tsv=$work/throughput.tsv
    targets_md=$(
        target_row '"/7000" signed in, FastCGI: requests/s vs the floor CGI (≥ 10×)' \
            "$(http_ratio "$tsv" "$fast" "floor CGI" rps)" ">=" 10
        target_row '"/7000" signed in, FastCGI: program CPU per request vs the floor CGI (≤ 0.1×)' \
            "$(http_ratio "$tsv" "$fast" "floor CGI" cpu)" "<=" 0.1
        target_row '"/7000" signed in, FastCGI: CPU per request with lighttpd vs the floor CGI with lighttpd (≤ 0.1×)' \
            "$(http_ratio "$tsv" "$fast" "floor CGI" all)" "<=" 0.1
        target_row '"/6010" signed in, FastCGI: requests/s vs the page floor CGI "/6010" (≥ 5×)' \
            "$(http_ratio "$tsv" "$page_fast" 'page floor "/6010", CGI' rps)" ">=" 5
        target_row '"/6010" signed in, FastCGI: requests/s vs nvr.cgi "/6010" as a CGI (≥ 5×)' \
            "$(http_ratio "$tsv" "$page_fast" 'nvr.cgi "/6010" signed in, CGI' rps)" ">=" 5
        target_row '"/7000" signed in, CGI: requests/s vs the floor CGI (≥ 1.1×)' \
            "$(http_ratio "$tsv" 'nvr.cgi "/7000" signed in, CGI' "floor CGI" rps)" ">=" 1.1
    )
fi
for pid in "$lighttpd_pid" "${fastcgi_pid:-}"; do
    [ -z "$pid" ] || { kill "$pid"; wait "$pid" 2>/dev/null || true; }
done
lighttpd_pid= fastcgi_pid=
# --- executable size and what it links -----------------------------------------------------------
size_row() {  # program
    local file=$work/bin/$1
    [ -f "$file" ] || return 0
    local needed
    needed=$(readelf -d "$file" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | paste -sd' ')
    size "$file" | awk -v name="$1" -v bytes="$(stat -c %s "$file")" -v needed="$needed" \
        'NR == 2 { printf "| %s | %d | %d | %d | %d | %s |\n", name, bytes, $1, $2, $3, needed }'
}
sanitizer_note="no sanitizer run-time linked"
if [ "$have_nvr" = 1 ] && nm -D "$work/bin/nvr.cgi" 2>/dev/null | grep -q '__asan\|__ubsan'; then
    sanitizer_note="SANITIZER RUN-TIME LINKED: the build is not a release build"
fi
# The product's own code by library (text of the archives and module objects that are linked
# whole); the rest of the executable's text is the C++ run-time linked in and linker tables.
text_parts=
if [ "$have_nvr" = 1 ]; then
    text_of() { size -t "$@" | tail -n 1 | awk '{ print $1 }'; }
    text_parts=$({
        for archive in $(find "$build" -name 'libnvr_*.a'); do
            name=$(basename "$archive" .a)
            printf '%s %s\n' "$(text_of "$archive")" "${name#libnvr_}"
        done
        mapfile -t objects < <(find "$build/modules" -name '*.o')
        printf '%s modules\n' "$(text_of "${objects[@]}")"
    } | sort -rn | awk -v total="$(text_of "$work/bin/nvr.cgi")" '
        { own += $1; line = line sprintf("%s%s %.1f", NR > 1 ? ", " : "", $2, $1 / 1024) }
        END { printf "%s; the product %.0f KiB of %.0f KiB, the rest is the C++ run-time linked in" \
                     " and linker tables", line, own / 1024, total / 1024 }')
fi

# --- instructions per request under callgrind ----------------------------------------------------
profile_md=
if [ "$profile" != 0 ] && command -v valgrind >/dev/null; then
    instructions() { bench_instructions "$@"; }
    # A new session: the counts leave out the last-seen write that a minute-old session gets.
    # The other user's: the refused sign-ins of the timed runs have blocked the bench user's.
    [ "$have_nvr" = 0 ] || bench_sign_in "$login_user"
    profile_md=$(
        instructions "empty C program" "$build/bench/bench_empty_c" GET /7000 ""
        instructions "floor CGI" "$build/bench/floor.cgi" GET /7000 ""
        instructions "static floor CGI" "$build/bench/floor_static.cgi" GET /7000 ""
        instructions "empty C++ program" "$build/bench/bench_empty_cxx" GET /7000 ""
        if [ "$have_nvr" = 1 ]; then
            instructions "nvr.cgi /7000" "$build/nvr.cgi" GET /7000 "" "$unchecked"
            instructions "nvr.cgi /7000 signed in" "$build/nvr.cgi" GET /7000 ""
            instructions "nvr.cgi /1000 refused" "$build/nvr.cgi" POST /1000 "$refused_body"
            instructions "nvr.cgi /2000 signed in" "$build/nvr.cgi" POST /2000 '{"chnid":0}'
            instructions "nvr.cgi /6070 signed in" "$build/nvr.cgi" GET /6070 ""
            instructions "nvr.cgi /6010 signed in" "$build/nvr.cgi" POST /6010 '{"chnid":0}'
            instructions "nvr.cgi /7001 signed in" "$build/nvr.cgi" POST /7001 "$time_body"
            instructions "nvr.cgi /7094 relay signed in" "$build/nvr.cgi" GET /7094 ""
            for page in /2000 /6070 /6010; do
                instructions "page floor $page" "$build/bench/page_floor.cgi" GET "$page" ""
                instructions "static page floor $page" "$build/bench/page_floor_static.cgi" GET \
                    "$page" ""
            done
            instructions "nvr.cgi unknown id /9999" "$build/nvr.cgi" GET /9999 ""
            instructions "store: one camera record" "$build/bench/store.cgi" GET /camera ""
            instructions "store: 12-record page" "$build/bench/store.cgi" GET /page ""
            instructions "store: record write" "$build/bench/store.cgi" GET /write ""
            instructions "store: page of 50 plates of 10,000" "$build/bench/store.cgi" GET /plates ""
        fi
    )
fi

# --- results ---------------------------------------------------------------------------------------
{
    echo "# What one request costs"
    echo
    echo "Measured by \`bench/run.sh\` on $(date -u +%Y-%m-%d) at commit" \
        "$(git rev-parse --short HEAD 2>/dev/null || echo '?'): $(nproc) cores," \
        "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), load average" \
        "$(cut -d' ' -f1-3 /proc/loadavg) at the end. Release build (-O2, no sanitizers)," \
        "stripped programs, device root in bench/work."
    echo
    echo "## One request, one process"
    echo
    echo "Median of $runs runs ($writes for \"/7001\" and the record write; 10th–90th" \
        "percentile in brackets), each a fresh process started like a web server starts a CGI" \
        "program. CPU is user + system time of the whole process (loader, start-up, exit)." \
        "The static floor CGI is the floor CGI linked like nvr.cgi (SQLite, json-c and the C++" \
        "run-time linked in): the least a CGI doing the same work can cost. The store cases are" \
        "store.cgi, built like nvr.cgi, doing only a request's storage work and answering a small" \
        "JSON object. Targets: every case at most 1.0× the floor CGI (its page floor for the" \
        "real pages below) and 1.2× the static one; the 12-record page at most 1.1×. The static" \
        "floors are linked position-dependent like nvr.cgi. \"/7000\" runs with the request check" \
        "off; \"/7000 signed in\" with it on, through the bench user's session, as every request" \
        "but the sign-in does (the pages, \"/7094\" and \"/7001\" too). Target: the signed-in" \
        "\"/7000\" at most 1.05× \"/7000\" without the check."
    echo
    cat "$work/cost.md"
    echo
    [ -z "$check_md" ] || { echo "$check_md"; echo; }
    if [ -n "$pages_md" ]; then
        echo "## Real pages against their floors"
        echo
        echo "The page floor (bench/page_floor.c) reads the rows the page reads from the same" \
            "qvdb.db, parses their JSON bodies with json-c and builds an answer of the page's shape" \
            "with json-c (\"/6010\": the motion record, 7 schedules as 8 days of 12 plan objects," \
            "3 parameter records, the PTZ moves, the sound files); it checks no session. The static" \
            "page floor is the same program linked like nvr.cgi. Targets: at most 1.0× the floor," \
            "1.2× the static floor; the 12-record page \"/6010\" at most 1.1×. CPU ms, medians of the" \
            "runs above."
        echo
        echo "| page | nvr.cgi | page floor | vs floor | static page floor | vs static floor |"
        echo "|---|---:|---:|---:|---:|---:|"
        echo "$pages_md"
        echo
    fi
    echo "The configuration holds every record kind of a fully configured 64-channel recorder:" \
        "$records records written by bench_fill_config, then the bench user and the time settings." \
        "Every request's first statement parses the whole database schema, and a WAL file makes" \
        "every new connection set up its shared-memory index: $schemas."
    echo
    if [ -n "$exchange_md" ]; then
        echo "## Waited exchange (\"/7001\", the stand-in answering at once)"
        echo
        echo "\"/7001\" writes \"OK\" before it tells the daemon, so the time from its first answer" \
            "byte to its exit is the exchange (1701 → 6701, the 1711 that the reply callback sends," \
            "the 3485 log record) plus the exit that every request has. Target: < 2 ms beyond the" \
            "daemon's own reply."
        echo
        echo "| row | part | median | 10th percentile |"
        echo "|---|---|---:|---:|"
        echo "$exchange_md"
        echo
    fi
    echo "## Throughput behind lighttpd: CGI and the persistent mode (FastCGI)"
    echo
    echo "Two lighttpd servers on 127.0.0.1 with the same URL paths" \
        "(/cgi-bin/nvr.cgi/<id>): one starts a CGI process for every request (mod_cgi), the" \
        "other hands the requests to a pool of $fastcgi_procs FastCGI processes that" \
        "mod_fastcgi starts from the same release nvr.cgi (\"bin-path\"; they end themselves" \
        "after a million requests here, so that the figures are the mode's own; the row" \
        "\"10000 requests a process\" is the same pool with the program's own bound, where" \
        "lighttpd starts the processes again as they end). \"floor," \
        "FastCGI\" is the floor CGI's code in libfcgi's accept loop (bench/floor_cgi.c, its" \
        "database opened for every request as the CGI does), \"page floor, FastCGI\" the page" \
        "floor's (bench/page_floor.c, the database kept open, each answer freed after it is" \
        "written): what the page's own work costs without a process start." \
        "Requests and requests/s count the answers of status 2xx; errors are the others" \
        "(lighttpd answers 5xx when it loses a request or finds no process to take it)." \
        "wrk -t1 -c4 with the bench user's" \
        "session cookie, $rounds rounds × ${seconds} s, targets alternating within each round" \
        "after a warm-up round; medians of the rounds. CPU per request: the programs that" \
        "answered (the CGI processes, or the pool, from /proc: reaped children and living" \
        "ones), then with lighttpd's own. Cores: CPU seconds per second of the programs," \
        "lighttpd, wrk and the whole machine (all processes; the machine has $(nproc)): where" \
        "the machine is full, the requests/s are a lower bound set by what saturated first." \
        "Targets (issue 30): \"/7000\" signed in through FastCGI ≥ 10× the floor CGI's" \
        "requests/s at ≤ 0.1× its CPU per request, the 12-record page \"/6010\" ≥ 5×; the" \
        "CGI nvr.cgi ≥ 1.1× the floor CGI."
    echo
    echo "| request | requests/s (median) | each round | vs floor CGI | program CPU ms / request | vs floor CGI | with lighttpd, ms / request | vs floor CGI | cores: program / lighttpd / wrk / machine | errors |"
    echo "|---|---:|---|---:|---:|---:|---:|---:|---|---:|"
    echo "$throughput_md"
    echo
    if [ -n "$targets_md" ]; then
        echo "| target | measured | met |"
        echo "|---|---:|---|"
        echo "$targets_md"
        echo
    fi
    if [ -n "$wait_md" ]; then
        echo "### What a waited exchange adds in each mode"
        echo
        echo "One connection (wrk -t1 -c1 --latency), $rounds rounds × ${seconds} s: the median" \
            "latency of a page that waits for the daemon stand-in's reply, less that of" \
            "\"/7000\" in the same mode and round (medians of the rounds); CPU added: program" \
            "and lighttpd per request, the page less \"/7000\". Target: the FastCGI mode adds" \
            "no more than the CGI mode."
        echo
        echo "| page | mode | latency ms | \"/7000\" latency ms | **added ms** | CPU added ms |"
        echo "|---|---|---:|---:|---:|---:|"
        echo "$wait_md"
        echo
    fi
    echo "## Memory and size"
    echo
    echo "Peak resident memory (VmHWM) of one request, read at its exit. \"Private dirty\" is" \
        "what the request wrote itself (heap, stack, data, relocated tables): the memory each" \
        "concurrent request adds. The rest are file pages, mostly of shared libraries, shared" \
        "with every other process; the largest parts are each mapping's resident KiB at the exit."
    echo
    cat "$work/memory.md"
    echo
    echo "Stripped programs ($sanitizer_note):"
    echo
    echo "| program | file bytes | text | data | bss | needed libraries |"
    echo "|---|---:|---:|---:|---:|---|"
    size_row nvr.cgi
    size_row floor.cgi
    if [ -n "$text_parts" ]; then
        echo
        echo "Text of nvr.cgi (code and read-only data) by part, KiB: $text_parts."
    fi
    if [ -n "$profile_md" ]; then
        echo
        echo "## Instructions per request (callgrind, unstripped build)"
        echo
        echo "Every instruction of the process, loader included; libraries with 5 % or more of them."
        echo
        echo "| request | instructions | where they go |"
        echo "|---|---:|---|"
        echo "$profile_md"
    fi
} >"$results"
# The recorder's CPU: bench/armhf.sh adds its section (BENCH_ARMHF=0 skips it).
[ "${BENCH_ARMHF:-1}" = 0 ] || "$repo/bench/armhf.sh" >"$work/armhf.log" 2>&1 ||
    echo "bench: the armhf figures failed (bench/work/armhf.log)"
# The persistent mode's leak check: bench/leak.sh adds its section (BENCH_LEAK=0 skips it).
[ "${BENCH_LEAK:-1}" = 0 ] || "$repo/bench/leak.sh" >"$work/leak.log" 2>&1 ||
    echo "bench: the leak check failed (bench/work/leak.log)"
cat "$results"
