#!/usr/bin/env bash
# Runs the back end on this machine: builds the executable, prepares a device root of its own
# (embedded database with a first administrator), starts the daemon stand-in and serves the
# executable behind lighttpd on 127.0.0.1, with the API page (Swagger UI over docs/openapi.json)
# at /api/. Ctrl-C or SIGTERM stops the web server and the stand-in.
#   NVR_FASTCGI         1: lighttpd serves the same executable through mod_fastcgi, a pool of
#                       processes that each answer one request after another (default: a CGI
#                       process per request); the answers are the same
#   NVR_PORT            port of the web server (default 8080)
#   NVR_RUN_ROOT        device root (default ./run/root)
#   NVR_ADMIN_PASSWORD  password of the first administrator "admin" (default: a random one)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh nodejs npm

port=${NVR_PORT:-8080}
conf_options=()
served_by=
if [ "${NVR_FASTCGI:-0}" = 1 ]; then
    conf_options=(--fastcgi)
    served_by=" (through mod_fastcgi: a pool of nvr.cgi processes that lighttpd starts)"
fi
root=$(realpath -m "${NVR_RUN_ROOT:-run/root}")
build=build-run
www="$root/../www"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNVR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target nvr_cgi daemon_standin qvdb_admin

# The recorder's folders that programs write into without making them: uploads go to "/tmp".
mkdir -p "$root/tmp" "$root/var/run" "$root/dev/shm" "$root/mnt/nand/app" "$www/cgi-bin"
cp "$build/nvr.cgi" "$www/cgi-bin/nvr.cgi"
# The profile tool (configuration export and import) runs from beside the executable.
cp "$build/qvprofile" "$www/cgi-bin/qvprofile"
scripts/api-page.sh "$www/api"

password_note="(the password set earlier)"
if [ ! -f "$root/mnt/nand/app/qvdb.db" ] || [ -n "${NVR_ADMIN_PASSWORD:-}" ]; then
    password=${NVR_ADMIN_PASSWORD:-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')}
    digest=$(printf '%s' "$password" | md5sum | cut -d' ' -f1)
    NVR_ROOT="$root" "$build/tools/qvdb_admin/qvdb_admin" adduser admin "$digest" 0
    password_note=$password
fi

# The recording a download streams: a few seconds of ffmpeg's test picture as Motion-JPEG.
recording="$root/var/run/standin/recording.mjpeg"
if [ ! -s "$recording" ]; then
    mkdir -p "$(dirname "$recording")"
    ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 75 -c:v mjpeg \
        -f mjpeg "$recording"
fi

# The daemon is up: "/1005" answers OK (a restart, 1703, takes the marker away for two seconds).
touch "$root/tmp/qvcore"
NVR_ROOT="$root" "$build/tools/daemon_standin/daemon_standin" &
standin=$!
server=
# Both children end by their pids, whichever way the command stops.
stop() {
    trap - EXIT INT TERM
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    kill "$standin" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

scripts/lighttpd-conf.sh "${conf_options[@]}" "$root/../lighttpd.conf" "$www" "$port" "$root" \
    "$root/../lighttpd-error.log"

cat <<MSG
The back end runs on http://127.0.0.1:$port/cgi-bin/nvr.cgi/<request id>$served_by
The API page (every request, sign in and try them): http://127.0.0.1:$port/api/
Sign in as "admin", password: $password_note
  curl -s -d '{"userName":"admin","md5":"<md5 of the password>"}' \\
       -H 'Content-Type: application/json' http://127.0.0.1:$port/cgi-bin/nvr.cgi/1000
then send the answer's session id with every request:
  curl -s -b 'userName=admin; sessionId=<sessionId>' http://127.0.0.1:$port/cgi-bin/nvr.cgi/7000
A firmware image for "/1010" goes where the recorder's web server puts it: $root/dev/shm/updateFM.bin
Device root: $root   (stop with Ctrl-C)
MSG
lighttpd -D -f "$root/../lighttpd.conf" &
server=$!
wait "$server"
