#!/usr/bin/env bash
# The FastCGI server test: a fresh device root's nvr.cgi behind lighttpd twice, through mod_cgi
# and through mod_fastcgi (both configured by scripts/lighttpd-conf.sh), with the daemon
# stand-in:
#   1. the same requests get the same bytes from both servers;
#   2. a status page answers while another request waits for a daemon reply the stand-in delays;
#   3. a process of the pool killed is replaced, and the next requests answer;
#   4. the pool ends cleanly with the server, without a sanitizer report.
# Every wait is bounded (curl's --max-time, polling loops of a fixed count); nothing is timed.
#   fastcgi_server_test.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

work=$(mktemp -d)
root="$work/root"
www="$work/www"
messages="$root/var/run/standin/messages.txt"
rules="$root/var/run/standin/rules.txt"
standin=
cgi_server=
fastcgi_server=
retiring=
stop() {
    [ -z "$cgi_server" ] || kill "$cgi_server" 2>/dev/null || true
    [ -z "$retiring" ] || kill "$retiring" 2>/dev/null || true
    [ -z "$fastcgi_server" ] || kill "$fastcgi_server" 2>/dev/null || true
    [ -z "$standin" ] || kill "$standin" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Polls a condition (a command) up to `count` times, 0.1 s apart; false when it never held.
poll() {
    local count=$1
    shift
    for _ in $(seq "$count"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

free_port() {
    local port
    for _ in $(seq 100); do
        port=$((20000 + RANDOM % 20000))
        if [ "$port" != "${cgi_port:-}" ] && [ -z "$(ss -Htln "sport = :$port")" ]; then
            echo "$port"
            return
        fi
    done
    fail "no free port"
}

# The whole HTTP answer: status line, headers but the date, body.
#   fetch <port> <id and query> [curl options...]
fetch() {
    local port=$1 id=$2
    shift 2
    curl -g -s -i --max-time 60 "$@" "http://127.0.0.1:$port/cgi-bin/nvr.cgi$id" |
        sed '1,/^\r$/{/^Date: /d}'
}

status_code() {
    curl -g -s -o /dev/null -w '%{http_code}' --max-time 60 "$@" || true
}

# Starts lighttpd on a free port with lighttpd-conf.sh's configuration (its options after the
# name); sets server_pid and server_port once a request without a session is refused.
start_server() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    server_port=$(free_port)
    "$source_root/scripts/lighttpd-conf.sh" "$@" "$work/$name/lighttpd.conf" "$www" \
        "$server_port" "$root" "$work/$name/error.log"
    lighttpd -D -f "$work/$name/lighttpd.conf" 2>"$work/$name/stderr" &
    server_pid=$!
    local url="http://127.0.0.1:$server_port/cgi-bin/nvr.cgi/7000"
    poll 100 test "$(status_code "$url")" = 401 || fail "the $name server does not answer"
}

# The FastCGI server's pool: its children.
pool() {
    { ps -o pid= --ppid "$fastcgi_server" || true; } | tr -d ' '
}

set_rules() {
    printf '%s\n' "$@" >"$rules.new"
    mv "$rules.new" "$rules"
}

mkdir -p "$root/tmp" "$root/var/run/standin" "$root/dev/shm" "$root/mnt/nand/app" \
    "$www/cgi-bin"
cp "$build/nvr.cgi" "$www/cgi-bin/nvr.cgi"
digest=$(printf secret | md5sum | cut -d' ' -f1)
NVR_ROOT="$root" "$build/tools/qvdb_admin/qvdb_admin" adduser admin "$digest" 0 >/dev/null
NVR_ROOT="$root" "$build/tools/daemon_standin/daemon_standin" &
standin=$!
start_server cgi
cgi_server=$server_pid cgi_port=$server_port
start_server fastcgi --fastcgi
fastcgi_server=$server_pid fastcgi_port=$server_port

# Signed in through the FastCGI server; the session lives in the database both servers read.
fetch "$fastcgi_port" /1000 -H 'Content-Type: application/json' \
    -d "{\"userName\":\"admin\",\"md5\":\"$digest\"}" >"$work/login"
session=$(sed -n 's/.*"sessionId": "\([0-9]*\)".*/\1/p' "$work/login")
[ -n "$session" ] || fail "no session: $(cat "$work/login")"
cookie="userName=admin; sessionId=$session"
json=(-H 'Content-Type: application/json')
search='{"language": "en-US", "mainType": 1, "subTypeArr": [10],
 "startTime": "2026-01-01 00:00:00", "endTime": "2036-01-01 00:00:00", "curPageNum": 1,
 "chnMask": "1111", "searchNoChn": 1}'

echo "1. the same answers through mod_cgi and mod_fastcgi"
# A request goes to the CGI server, the FastCGI server, the CGI server again, until both CGI
# answers agree (an answer that shows the clock changes when a second passes); the FastCGI answer
# sent between them must be the same bytes.
#   expect_same_answer <name> <pattern of the answer> <id and query> [curl options...]
expect_same_answer() {
    local name=$1 pattern=$2
    shift 2
    for _ in 1 2 3 4 5; do
        fetch "$cgi_port" "$@" >"$work/answer.cgi.1"
        fetch "$fastcgi_port" "$@" >"$work/answer.fastcgi"
        fetch "$cgi_port" "$@" >"$work/answer.cgi.2"
        cmp -s "$work/answer.cgi.1" "$work/answer.cgi.2" || continue
        if ! cmp -s "$work/answer.cgi.1" "$work/answer.fastcgi"; then
            diff <(cat -A "$work/answer.cgi.1") <(cat -A "$work/answer.fastcgi") >&2 || true
            fail "$name: the FastCGI answer differs (< CGI, > FastCGI)"
        fi
        grep -aq -- "$pattern" "$work/answer.fastcgi" ||
            fail "$name: $(cat -A "$work/answer.fastcgi")"
        echo "  ok: $name"
        return
    done
    fail "$name: the CGI answer changes every time"
}
time_query='{%22ntpEnable%22:0,%22dstEnable%22:0,%22timeZone%22:%22GMT-1%22,'
time_query+='%22timeZoneName%22:%22Lagos%22,%22syncEnable%22:0,%22syncInterval%22:300,'
time_query+='%22syncPc%22:0}'
expect_same_answer '"/7000" signed in' '"serverTime"' /7000 -b "$cookie"
expect_same_answer '"/7000" without a session' '^HTTP/1.1 401' /7000
expect_same_answer '"/1017" JSON body' '^OK$' /1017 -b "$cookie" "${json[@]}" \
    -d '{"logRetention":4,"photoRetention":6}'
expect_same_answer '"/1016" reads it back' '"logRetention": 4' /1016 -b "$cookie"
expect_same_answer '"/7001" JSON query' '^OK$' "/7001?$time_query" -b "$cookie"
expect_same_answer '"/7000" after it' '"timeZone": "GMT-1"' /7000 -b "$cookie"
expect_same_answer '"/8000" daemon exchange' '"netif"' /8000 -b "$cookie"
expect_same_answer '"/1002" log search' '"count"' /1002 -b "$cookie" "${json[@]}" -d "$search"
expect_same_answer '"/6040" bad request text' '^HTTP/1.1 400' '/6040?chnid=3' -b "$cookie"

echo "2. a status page answers while another request waits for the daemon"
# The stand-in keeps the log search (3495) waiting for 2 s, well within its reply-wait bound
# (3 s with the test build's 200 us poll unit) so that the search still gets its page.
set_rules "3495 delay=2000"
searches=$(grep -c '^recv [0-9]* [0-9]* 3495 ' "$messages" || true)
{
    fetch "$fastcgi_port" /1002 -b "$cookie" "${json[@]}" -d "$search" >"$work/waiting"
    touch "$work/waiting.done"
} &
waiting=$!
search_received() {
    [ "$(grep -c '^recv [0-9]* [0-9]* 3495 ' "$messages")" -gt "$searches" ]
}
poll 300 search_received || fail "the stand-in never received the log search"
fetch "$fastcgi_port" /8000 -b "$cookie" >"$work/status"
[ ! -e "$work/waiting.done" ] || fail "the log search answered before the status page"
grep -aq '"netif"' "$work/status" || fail "status page: $(cat -A "$work/status")"
wait "$waiting"
grep -aq '"count"' "$work/waiting" || fail "log search: $(cat -A "$work/waiting")"
set_rules ""
echo "  ok: the status page answered first, then the log search its page"

echo "3. a process of the pool killed is replaced"
procs=$(pool | wc -l)
[ "$procs" -ge 2 ] || fail "a pool of $procs processes"
# The process that served the last request: the sender of its daemon message.
fetch "$fastcgi_port" /8000 -b "$cookie" >"$work/status.before"
victim=$(awk '$1 == "recv" { pid = $2 } END { print pid }' "$messages")
pool | grep -qx "$victim" || fail "the sender $victim is not a process of the pool"
kill -9 "$victim"
expect_status_page() {
    fetch "$fastcgi_port" /8000 -b "$cookie" >"$work/status.after"
    cmp -s "$work/status.before" "$work/status.after" ||
        fail "after a kill: $(cat -A "$work/status.after")"
}
for _ in $(seq "$((2 * procs))"); do expect_status_page; done
replaced() {
    [ "$(pool | wc -l)" -eq "$procs" ] && ! pool | grep -qx "$victim"
}
poll 300 replaced || fail "the killed process $victim was not replaced: $(pool | xargs)"
echo "  ok: the next requests answered, a new process took the place of $victim"
# The whole pool at once: lighttpd starts the processes anew (a request that meets none may get
# an error meanwhile), then every request answers again.
pool | xargs kill -9
status_page_back() {
    fetch "$fastcgi_port" /8000 -b "$cookie" >"$work/status.after"
    cmp -s "$work/status.before" "$work/status.after"
}
poll 300 status_page_back || fail "after killing the pool: $(cat -A "$work/status.after")"
for _ in $(seq "$((2 * procs))"); do expect_status_page; done
echo "  ok: with every process killed, the pool was started anew and the next requests answered"

echo "4. processes that end themselves after their bound leave no request unanswered"
NVR_FASTCGI_MAX_REQUESTS=3 start_server retiring --fastcgi
retiring=$server_pid
for request in $(seq 7); do
    code=$(status_code -b "$cookie" "http://127.0.0.1:$server_port/cgi-bin/nvr.cgi/7000")
    [ "$code" = 200 ] || fail "request $request to a pool of 3-request processes answered $code"
done
kill "$retiring"
wait "$retiring" || true
retiring=
echo "  ok: seven requests answered while the processes ended one after another"

echo "5. the pool ends with the server"
last_pool=$(pool | xargs)
kill "$fastcgi_server"
wait "$fastcgi_server" || true
fastcgi_server=
ended() {
    local pid
    for pid in $last_pool; do
        ! kill -0 "$pid" 2>/dev/null || return 1
    done
}
poll 300 ended || fail "processes of the pool still run: $last_pool"
if grep -a 'Sanitizer\|runtime error' "$work"/*/stderr "$work"/*/error.log >&2; then
    fail "a sanitizer report (above)"
fi
echo "  ok: every process ended, no sanitizer report"
