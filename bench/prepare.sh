# The release build and the device root of a fully configured recorder, shared by bench/run.sh
# and bench/budget.sh. Source it with repo, build and work set; it defines:
#   bench_configure            configures the release tree in $build (-O2 -g, no sanitizers,
#                              device root from NVR_ROOT, no tests)
#   bench_prepare_root         builds nothing; fills $work/root with every record kind of a
#                              64-channel recorder and two users, starts the daemon stand-in,
#                              signs the bench user in and stores the time record once. Sets
#                              root, cookie, records, standin_pid, and the request bodies below.
#   bench_sign_in [USER]       signs the bench user (or USER) in anew (cookie)
#   bench_stop_standin         stops the stand-in it started
#   run_cgi_once METHOD PATH BODY   one request outside the measurements (through $work/bin or
#                              $build's nvr.cgi, with the bench user's cookie once signed in)

bench_user=bench
login_user=bench-login  # signs in at every run of its case: its sessions rotate, bench's stay
bench_digest=$(printf '%s' 'bench-password' | md5sum | cut -d' ' -f1)
time_body='{"ntpEnable":1,"dstEnable":0,"timeZone":"GMT+08:00","timeZoneName":"Asia/Shanghai","ntpServer":"pool.ntp.org","syncEnable":1,"syncInterval":1440,"syncPc":0}'
login_body="{\"userName\":\"$login_user\",\"md5\":\"$bench_digest\"}"
refused_body="{\"userName\":\"$bench_user\",\"md5\":\"00000000000000000000000000000000\"}"
standin_pid=
cookie=
records=0

bench_configure() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    [ -f "$build/CMakeCache.txt" ] && generator=()
    cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" \
        -DNVR_SANITIZE=OFF -DNVR_DEVICE_BUILD=OFF -DNVR_FUZZ=OFF -DNVR_BUILD_TESTS=OFF >/dev/null
}

run_cgi_once() {  # method path body: one request outside the measurements
    local program=$work/bin/nvr.cgi
    [ -x "$program" ] || program=$build/nvr.cgi
    printf '%s' "$3" | env -i NVR_ROOT="$root" PATH=/usr/bin:/bin GATEWAY_INTERFACE=CGI/1.1 \
        REQUEST_METHOD="$1" PATH_INFO="$2" CONTENT_TYPE=application/json \
        CONTENT_LENGTH=${#3} REMOTE_ADDR=127.0.0.1 HTTP_COOKIE="$cookie" "$program"
}

bench_prepare_root() {
    root=$work/root
    mkdir -p "$root/mnt/nand/app" "$root/mnt/nand/ssl/tmp" "$root/var/run" "$root/tmp" \
        "$root/dev/shm" "$root/opt/app/www"
    # Every record kind at every key, as a recorder whose every page was saved; then the users.
    records=$(NVR_ROOT=$root "$build/bench/bench_fill_config")
    local user
    for user in "$bench_user" "$login_user"; do
        NVR_ROOT=$root "$build/tools/qvdb_admin/qvdb_admin" adduser "$user" "$bench_digest" 0 \
            >/dev/null
    done
    NVR_ROOT=$root "$build/tools/qvdb_admin/qvdb_admin" set-param session_check 1
    "$build/tools/daemon_standin/daemon_standin" --root "$root" 2>"$work/standin.log" &
    standin_pid=$!
    for _ in $(seq 100); do
        [ -S "$root/var/run/qvsocket" ] && break
        sleep 0.05
    done
    # Without a daemon every waited message would wait out its full reply time.
    [ -S "$root/var/run/qvsocket" ] || {
        echo "bench: the daemon stand-in did not start:"
        cat "$work/standin.log"
        return 1
    }
    # The bench user's session, then the time record through the product itself, so that
    # "/7000" reads a stored record.
    bench_sign_in
    run_cgi_once POST /7001 "$time_body" >/dev/null
}

# A new session of the bench user (or of the user named) in $cookie, sent without a blank: the
# cases' env is split at blanks. A signed-in request writes its session's last-seen time when a
# minute has passed since the last write: a count that must not include that write starts from
# a new session.
bench_sign_in() {
    local user=${1:-$bench_user} session
    cookie=
    session=$(run_cgi_once POST /1000 "{\"userName\":\"$user\",\"md5\":\"$bench_digest\"}" |
        sed -n 's/.*"sessionId": "\([0-9]*\)".*/\1/p')
    cookie="userName=$user;sessionId=$session"
}

bench_stop_standin() {
    [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
    [ -z "$standin_pid" ] || wait "$standin_pid" 2>/dev/null || true
    standin_pid=
}

# label program method path body [root]: the instructions of one request under callgrind, as a
# line "| label | total | share of each object |", or the bare total with BENCH_TOTAL_ONLY=1.
bench_instructions() {
    local out=$work/callgrind.$(echo "$1" | tr -c 'a-zA-Z0-9' _)
    printf '%s' "$5" | env -i NVR_ROOT="${6:-$root}" PATH=/usr/bin:/bin \
        GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD="$3" PATH_INFO="$4" \
        CONTENT_TYPE=application/json CONTENT_LENGTH=${#5} REMOTE_ADDR=127.0.0.1 \
        HTTP_COOKIE="$cookie" \
        valgrind --tool=callgrind --callgrind-out-file="$out" "$2" >/dev/null 2>&1
    awk -v label="$1" -v total_only="${BENCH_TOTAL_ONLY:-0}" \
        -f "$repo/bench/instructions_by_object.awk" "$out"
}
