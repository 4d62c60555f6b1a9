#!/usr/bin/env bash
# The API page test: serves a fresh device root's nvr.cgi and the API page behind lighttpd, with
# the daemon stand-in, and drives the page in Debian's Chromium (api_page_test.mjs). Skipped
# (exit 77) where Chromium or the pinned npm packages are not installed; the test command
# installs both.
#   api_page_test.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
if [ ! -x /usr/bin/chromium ] || [ ! -d "$here/node_modules/playwright-core" ]; then
    echo "skipped: needs /usr/bin/chromium and npm ci in tests/browser" >&2
    exit 77
fi

work=$(mktemp -d)
root="$work/root"
www="$work/www"
standin=
server=
stop() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    [ -z "$standin" ] || kill "$standin" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

mkdir -p "$root/tmp" "$root/var/run" "$root/dev/shm" "$root/mnt/nand/app" "$www/cgi-bin"
cp "$build/nvr.cgi" "$www/cgi-bin/nvr.cgi"
"$source_root/scripts/api-page.sh" "$www/api"
password=secret
digest=$(printf '%s' "$password" | md5sum | cut -d' ' -f1)
NVR_ROOT="$root" "$build/tools/qvdb_admin/qvdb_admin" adduser admin "$digest" 0 >/dev/null

NVR_ROOT="$root" "$build/tools/daemon_standin/daemon_standin" &
standin=$!
port=$((20000 + RANDOM % 20000))
"$source_root/scripts/lighttpd-conf.sh" "$work/lighttpd.conf" "$www" "$port" "$root" \
    "$work/error.log"
lighttpd -D -f "$work/lighttpd.conf" &
server=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/api/" && break
    sleep 0.1
done
node "$here/api_page_test.mjs" "http://127.0.0.1:$port" "$password" \
    "$source_root/docs/openapi.json"
