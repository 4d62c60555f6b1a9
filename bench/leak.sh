#!/usr/bin/env bash
# The persistent mode's leak check: one FastCGI process of nvr.cgi serves 10,000 mixed requests
# (signed-in pages, setters, sign-ins, refusals 400/401/404/405, uploads, exchanges that wait
# for the daemon stand-in's reply) through lighttpd, its resident memory and open descriptors
# read every 1000 requests; then SIGUSR1 ends it and LeakSanitizer reports what it never freed.
# The same requests run once through the AddressSanitizer build (leak detection on) and once
# through the release build (the memory a recorder would see). Writes its section of
# bench/results.md (bench/run.sh runs it at its end; it also runs alone and then keeps the rest
# of results.md). Takes about two minutes on 2 cores after the builds.
#   BENCH_LEAK_REQUESTS  requests (default 10000, a multiple of 1000)
#   BENCH_LEAK_BUILD     the AddressSanitizer build tree (default build-test, the test command's)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
requests=${BENCH_LEAK_REQUESTS:-10000}
asan_build=${BENCH_LEAK_BUILD:-$repo/build-test}
release_build=$repo/build-bench
work=$repo/bench/work/leak
results=$repo/bench/results.md
section="## Leak check: one FastCGI process, $requests mixed requests"
batch=1000

# --- builds: the test command's sanitizer build, the bench's release build ----------------------
scripts/install-deps.sh libfcgi-dev spawn-fcgi curl >/dev/null
[ -f "$asan_build/CMakeCache.txt" ] ||
    cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DNVR_SANITIZE=ON \
        -DNVR_POLL_UNIT_US=200 -DNVR_RETRY_UNIT_US=200 >/dev/null
cmake --build "$asan_build" -j2 --target nvr_cgi daemon_standin qvdb_admin bench_fill_config \
    bench_runner
build=$release_build
source "$repo/bench/prepare.sh"
bench_configure
cmake --build "$release_build" -j2 --target nvr_cgi

# --- device root of a fully configured recorder, the stand-in, the bench user's session ---------
server_pid=
serving_pid=
cleanup() {
    [ -z "$serving_pid" ] || kill "$serving_pid" 2>/dev/null || true
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    bench_stop_standin
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
rm -rf "$work"
mkdir -p "$work/bin" "$work/bodies"
cp "$asan_build/nvr.cgi" "$work/bin/nvr-asan.cgi"
cp "$release_build/nvr.cgi" "$work/bin/nvr.cgi"
build=$asan_build  # the sanitizer build's tools prepare the root
bench_prepare_root
runner=$asan_build/bench/bench_runner

# --- the requests: one cycle of kinds, each with the status it must answer ------------------------
bodies=$work/bodies
printf '{"chnid":0}' >"$bodies/chnid0"
printf '{"chnid":63}' >"$bodies/chnid63"
printf '%s' "$time_body" >"$bodies/time"
printf '{"ntpEnable":5}' >"$bodies/time-out-of-range"
printf '{bad' >"$bodies/bad-json"
printf '%s' "$login_body" >"$bodies/login"
printf -- '--XyZ broken' >"$bodies/broken-multipart"
head -c 8192 /dev/urandom >"$bodies/upload.bin"
# status kind curl-options (one per line of a curl config, "|" between them)
kinds=$work/kinds.tsv
{
    printf '200\t"/7000" signed in\t\n'
    printf '200\t"/2000" camera page\tdata-binary = "@%s"|header = "Content-Type: application/json"\n' "$bodies/chnid0"
    printf '200\t"/6010" 12-record page\tdata-binary = "@%s"|header = "Content-Type: application/json"\n' "$bodies/chnid63"
    printf '200\t"/6070" user list\t\n'
    printf '200\t"/7001" setter, 1701 waited\tdata-binary = "@%s"|header = "Content-Type: application/json"\n' "$bodies/time"
    printf '200\t"/7094" 3309 waited\t\n'
    printf '204\t"/1019" upload\tform = "file=@%s"\n' "$bodies/upload.bin"
    printf '200\t"/1000" sign-in (another user)\tdata-binary = "@%s"|header = "Content-Type: application/json"|cookie = ""\n' "$bodies/login"
    printf '400\t"/7001" value out of range\tdata-binary = "@%s"|header = "Content-Type: application/json"\n' "$bodies/time-out-of-range"
    printf '400\t"/1000" not JSON\tdata-binary = "@%s"|header = "Content-Type: application/json"\n' "$bodies/bad-json"
    printf '400\t"/1019" unreadable multipart\tdata-binary = "@%s"|header = "Content-Type: multipart/form-data; boundary=XyZ"\n' "$bodies/broken-multipart"
    printf '401\t"/7000" without a session\tcookie = ""\n'
    printf '404\tunknown id "/9999"\t\n'
    printf '405\t"/7000" DELETE\trequest = "DELETE"\n'
    printf '405\t"/1019" GET\t\n'
} >"$kinds"
# The request path of each kind, in the same order.
paths=(/7000 /2000 /6010 /6070 /7001 /7094 /1019 /1000 /7001 /1000 /1019 /7000 /9999 /7000 /1019)
kind_count=${#paths[@]}

kind_status=() kind_options=()
while IFS=$'\t' read -r status _ options; do
    kind_status+=("$status")
    kind_options+=("$options")
done <"$kinds"

# One batch of requests, kinds in turn from the given position: a curl config, and the statuses
# expected, one a line.
write_batch() {  # first config expected
    local i kind option options
    for ((i = $1; i < $1 + batch; i++)); do
        kind=$((i % kind_count))
        options=${kind_options[$kind]}
        [ "$i" = "$1" ] || echo "next"
        echo "url = \"http://127.0.0.1:$port/cgi-bin/nvr.cgi${paths[$kind]}\""
        echo "silent"
        echo "output = \"/dev/null\""
        echo "write-out = \"%{http_code}\\n\""
        case "$options" in *'cookie = ""'*) ;; *) echo "cookie = \"$cookie\"" ;; esac
        IFS='|' read -ra option <<<"$options"
        for o in "${option[@]}"; do
            [ "$o" = 'cookie = ""' ] || [ -z "$o" ] || echo "$o"
        done
    done >"$2"
    for ((i = $1; i < $1 + batch; i++)); do echo "${kind_status[$((i % kind_count))]}"; done >"$3"
}
# The configs do not depend on the build: written once, sent to both.
port=$("$runner" free-port)
batches=$((requests / batch))
for ((b = 0; b < batches; b++)); do
    write_batch $((b * batch)) "$work/batch-$b.curl" "$work/batch-$b.expected"
done

# --- one process, the requests, the samples, SIGUSR1 ---------------------------------------------
resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
open_descriptors() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
thread_count() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }

# build-label program sanitizer-options: prints the samples "requests rss fds threads" and leaves
# the process's exit status, stderr and the statuses that differed in $work/<label>.*
serve_and_sample() {
    local label=$1 program=$2 options=$3 socket=$work/$1.socket
    rm -f "$socket"
    # spawn-fcgi binds the socket, puts it on descriptor 0 and, with -n, becomes the program.
    env -i NVR_ROOT="$root" PATH=/usr/bin:/bin ASAN_OPTIONS="$options" \
        UBSAN_OPTIONS=print_stacktrace=1 NVR_FASTCGI_MAX_REQUESTS=$((requests * 2)) \
        spawn-fcgi -n -s "$socket" -- "$program" >"$work/$label.stdout" 2>"$work/$label.stderr" &
    serving_pid=$!
    for _ in $(seq 100); do
        [ -S "$socket" ] && break
        sleep 0.05
    done
    cat >"$work/$label.lighttpd.conf" <<CONF
server.document-root = "$work"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ("mod_fastcgi")
server.errorlog = "$work/$label.lighttpd-error.log"
server.http-parseopts = ("url-normalize" => "disable")
server.max-request-size = 65536
fastcgi.server = ("/cgi-bin/nvr.cgi" => ((
    "socket" => "$socket",
    "check-local" => "disable"
)))
CONF
    lighttpd -D -f "$work/$label.lighttpd.conf" &
    server_pid=$!
    "$runner" wait-port "$port" 5000
    echo "0 $(resident_kib "$serving_pid") $(open_descriptors "$serving_pid") $(thread_count "$serving_pid")"
    local b start end
    : >"$work/$label.differences"
    start=$(date +%s%N)
    for ((b = 0; b < batches; b++)); do
        curl -K "$work/batch-$b.curl" >"$work/$label.statuses" 2>>"$work/$label.curl-errors" || true
        # The first differing statuses, with their kinds, for the report.
        paste "$work/batch-$b.expected" "$work/$label.statuses" | awk -v first=$((b * batch)) \
            -v kinds="$kind_count" '$1 != $2 { print first + NR - 1, (first + NR - 1) % kinds, $1, $2 }' \
            >>"$work/$label.differences"
        echo "$(((b + 1) * batch)) $(resident_kib "$serving_pid") $(open_descriptors "$serving_pid") $(thread_count "$serving_pid")"
    done
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000))" >"$work/$label.ms"
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=
    # SIGUSR1: the process finishes what it serves and returns from main (LeakSanitizer runs).
    kill -USR1 "$serving_pid"
    local status=0 waited=0
    while kill -0 "$serving_pid" 2>/dev/null && [ "$waited" -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$serving_pid" 2>/dev/null; then
        echo "did not end within 30 s of SIGUSR1" >"$work/$label.exit"
        kill -KILL "$serving_pid"
        wait "$serving_pid" 2>/dev/null || true
    else
        wait "$serving_pid" || status=$?
        echo "$status" >"$work/$label.exit"
    fi
    serving_pid=
}

upload_files_before=$(find "$root/tmp" -type f | wc -l)
serve_and_sample asan "$work/bin/nvr-asan.cgi" \
    detect_leaks=1:abort_on_error=0:quarantine_size_mb=16 >"$work/asan.samples"
serve_and_sample release "$work/bin/nvr.cgi" "" >"$work/release.samples"
upload_files_after=$(find "$root/tmp" -type f | wc -l)

# --- the section ---------------------------------------------------------------------------------
# Flat: over the second half of the run (from the middle sample to the last, well after the
# warm-up: SQLite's page cache, the allocator's arenas, the sanitizer's quarantine), the resident
# memory grows by no more than the bound, and the descriptors and threads not at all.
bound_kib=${BENCH_LEAK_BOUND_KIB:-256}
verdict() {  # samples
    awk -v bound="$bound_kib" -v middle=$((batches / 2 * batch)) '
        $1 == 1000 { warm = $2 }
        $1 == middle { rss = $2; fds = $3; threads = $4 }
        END { if (rss == "") { print "–"; exit }
              growth = $2 - rss
              printf "%+d KiB from request 1000 to %d, %+d KiB from request %d to %d" \
                  " (%.1f KiB per 1000 requests), descriptors %+d, threads %+d: %s",
                  $2 - warm, $1, growth, middle, $1, growth * 1000 / ($1 - middle),
                  $3 - fds, $4 - threads,
                  (growth <= bound && $3 <= fds && $4 <= threads) ? "**flat**" : "**grows**" }' "$1"
}
sanitizer_report() {  # label
    local stderr=$work/$1.stderr
    if grep -q 'ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:' "$stderr"; then
        echo "**REPORT** ($(grep -c 'Direct leak\|Indirect leak' "$stderr") leak records," \
            "$(grep -c 'runtime error:' "$stderr") undefined-behaviour records; bench/work/leak/$1.stderr)"
    elif [ -s "$stderr" ]; then
        echo "empty (other text on stderr: $(head -c 200 "$stderr" | tr '\n' ' '))"
    else
        echo "**empty**"
    fi
}
kinds_text=$(awk -F'\t' '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }' "$kinds")
section_md=$(
    echo "$section"
    echo
    echo "Measured by \`bench/leak.sh\` on $(date -u +%Y-%m-%d) at commit" \
        "$(git rev-parse --short HEAD 2>/dev/null || echo '?'), load average" \
        "$(cut -d' ' -f1-3 /proc/loadavg) at the end. One nvr.cgi process started by" \
        "spawn-fcgi (the listening Unix socket on its descriptor 0) serves $requests requests" \
        "through lighttpd's mod_fastcgi, sent by curl on one connection in batches of $batch, the" \
        "$kind_count kinds in turn: $kinds_text. Every answer's status is checked against the" \
        "kind's. The device root is the bench's fully configured recorder, the daemon stand-in" \
        "answers the waited messages. NVR_FASTCGI_MAX_REQUESTS=$((requests * 2)), so that the" \
        "process serves them all; then SIGUSR1 ends it. Sanitizer build: the test command's" \
        "(Debug, AddressSanitizer and UndefinedBehaviorSanitizer, ASAN_OPTIONS" \
        "detect_leaks=1:quarantine_size_mb=16: the quarantine of freed memory bounded, so that" \
        "it fills during the warm-up instead of growing over the run); release build: the" \
        "bench's. Resident memory (VmRSS), open descriptors and threads read from /proc every" \
        "$batch requests. Flat: at most $bound_kib KiB of growth over the second half of the" \
        "run (from request $((batches / 2 * batch)) to the last), no more descriptors or threads."
    echo
    echo "| requests | sanitizer build: VmRSS KiB | descriptors | threads | release build: VmRSS KiB | descriptors | threads |"
    echo "|---:|---:|---:|---:|---:|---:|---:|"
    paste -d' ' "$work/asan.samples" "$work/release.samples" |
        awk '{ printf "| %d | %d | %d | %d | %d | %d | %d |\n", $1, $2, $3, $4, $6, $7, $8 }'
    echo
    for label in asan release; do
        name="sanitizer build"
        [ "$label" = asan ] || name="release build"
        differences=$(wc -l <"$work/$label.differences")
        echo "- $name: $(verdict "$work/$label.samples"); $requests requests in" \
            "$(awk '{ printf "%.1f", $1 / 1000 }' "$work/$label.ms") s, answers of another status" \
            "than their kind's: $differences; exit status after SIGUSR1: $(cat "$work/$label.exit")."
    done
    echo "- LeakSanitizer's and UndefinedBehaviorSanitizer's report at the process's end:" \
        "$(sanitizer_report asan)."
    echo "- Upload files left in the device root's tmp/: $((upload_files_after - upload_files_before))."
)

if [ -f "$results" ] && grep -q '^## Leak check' "$results"; then
    # Replace the previous section, keep the rest.
    awk -v section="$section_md" '
        /^## Leak check/ { print section; skipping = 1; next }
        skipping && /^## / { skipping = 0; print "" }
        !skipping { print }' "$results" >"$results.new"
    mv "$results.new" "$results"
else
    printf '\n%s\n' "$section_md" >>"$results"
fi
echo "$section_md"
