#!/usr/bin/env bash
# What one request costs. Builds a release nvr.cgi and the bench programs in build-bench/,
# prepares a device root in bench/work/ holding the configuration of a fully configured
# 64-channel recorder, starts the daemon stand-in, measures, writes bench/results.md and prints
# it. Works on a fresh Debian machine as root (installs what it
# needs). Takes about two minutes on 2 cores.
#   BENCH_RUNS      timed runs of each case (default 400; a quarter of them for "/7001")
#   BENCH_SECONDS   length of each throughput measurement in seconds (default 3)
#   BENCH_PROFILE   0 skips the instruction counts under callgrind (default 1)
#   BENCH_ARMHF     0 skips the armhf figures of bench/armhf.sh (default 1)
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
                    lighttpd wrk)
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
have_nvr=1
cmake --build "$build" -j2 --target nvr_cgi daemon_standin qvdb_admin bench_ipc_probe \
    bench_store_cgi bench_fill_config || {
    echo "bench: nvr.cgi, the stand-in or the admin tool did not build; measuring the floor only"
    have_nvr=0
}
runner=$build/bench/bench_runner

# --- device root, stripped programs, database, stand-in ----------------------------------------
lighttpd_pid=
cleanup() {
    [ -z "$lighttpd_pid" ] || kill "$lighttpd_pid" 2>/dev/null || true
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

# --- throughput behind lighttpd -----------------------------------------------------------------
port=$("$runner" free-port)
cp "$work/bin/floor.cgi" "$work/www/floor.cgi"
[ "$have_nvr" = 0 ] || cp "$work/bin/nvr.cgi" "$work/www/nvr.cgi"
"$repo/scripts/lighttpd-conf.sh" "$work/lighttpd.conf" "$work/www" "$port" "$root" \
    "$work/lighttpd-error.log"
lighttpd -D -f "$work/lighttpd.conf" &
lighttpd_pid=$!
"$runner" wait-port "$port" 5000
targets=(/floor.cgi/7000)
[ "$have_nvr" = 0 ] || targets+=(/nvr.cgi/7000)
for target in "${targets[@]}"; do
    "$runner" http-get "$port" "$target" "$cookie" >"$work/http-check.txt" || {
        echo "bench: $target did not answer 200:"
        cat "$work/http-check.txt"
    }
done
requests_per_second() {  # target seconds
    wrk -t1 -c4 -d"$2s" -H "Cookie: $cookie" "http://127.0.0.1:$port$1" >"$work/wrk.txt"
    if grep -q 'Non-2xx' "$work/wrk.txt"; then
        echo "bench: $1 answered errors under load:" >&2
        cat "$work/wrk.txt" >&2
    fi
    awk '/^Requests\/sec:/ { print $2 }' "$work/wrk.txt"
}
# Rounds alternate the targets so that a change of the machine's load hits both alike; each
# round's ratio compares neighbours in time, and the table gives the medians.
rounds=3
for target in "${targets[@]}"; do requests_per_second "$target" 1 >/dev/null; done
for round in $(seq "$rounds"); do
    for target in "${targets[@]}"; do
        printf '%s\t%s\t%s\n' "$round" "$target" "$(requests_per_second "$target" "$seconds")"
    done
done >"$work/throughput.tsv"
kill "$lighttpd_pid"
wait "$lighttpd_pid" 2>/dev/null || true
lighttpd_pid=
throughput_md=$(awk -F'\t' -v floor=/floor.cgi/7000 '
    function median(list, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && list[j] < list[j - 1]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    { rps[$2, $1] = $3; rounds[$1] = 1; if (!($2 in seen)) { seen[$2] = 1; order[++targets] = $2 } }
    END {
        for (t = 1; t <= targets; t++) {
            n = 0; text = ""
            for (r in rounds) { values[++n] = rps[order[t], r]; ratios[n] = rps[order[t], r] / rps[floor, r] }
            for (r = 1; r <= n; r++) text = text sprintf("%s%.0f", r > 1 ? ", " : "", rps[order[t], r])
            printf "| GET %s | %.0f | %s | %.2f× |\n", order[t], median(values, n), text, median(ratios, n)
        }
    }' "$work/throughput.tsv")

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
    echo "## Throughput behind lighttpd (127.0.0.1, wrk -t1 -c4, $rounds rounds × ${seconds} s)"
    echo
    echo "Target: nvr.cgi ≥ 1.1× the floor CGI's requests per second."
    echo
    echo "| request | requests/s (median) | each round | vs floor (median of rounds) |"
    echo "|---|---:|---|---:|"
    echo "$throughput_md"
    echo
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
cat "$results"
