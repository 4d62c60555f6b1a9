#!/usr/bin/env bash
# Writes a lighttpd configuration that serves the CGI programs of a document root on
# 127.0.0.1 and hands them the device root; the root's other files (the API page) are served as
# they are. The pages send JSON in query strings (braces as they are, quotes as %22) and the
# recorder's web server hands the query to the program as sent: lighttpd's URL normalisation
# (which would turn "{" into "%7B") is off.
#   lighttpd-conf.sh [--fastcgi] <config file> <document root> <port> <device root> <error log>
# With --fastcgi the same executable, <document root>/cgi-bin/nvr.cgi, answers the same URLs
# through mod_fastcgi instead: lighttpd starts a pool of its processes (sockets beside the
# configuration file), each serving one request after another with the device root in its
# process environment, and starts a new one when one ends.
set -euo pipefail
fastcgi=0
if [ "${1:-}" = --fastcgi ]; then
    fastcgi=1
    shift
fi
[ $# -eq 5 ] || {
    echo "usage: $0 [--fastcgi] <config> <document root> <port> <device root> <error log>" >&2
    exit 2
}

# CGI: one process per request, the device root in its request environment.
cgi_conf() {
    cat <<CONF
server.modules = ("mod_cgi", "mod_setenv")
server.errorlog = "$5"
setenv.add-environment = ("NVR_ROOT" => "$4")
cgi.assign = (".cgi" => "")
CONF
}

# FastCGI: a request waits for its process as long as the daemon keeps it waiting (up to the
# reply-wait bound of its message, minutes for a log search or a format), and a browser's status
# pages ask every second. Four processes leave three for the other requests while one waits, and
# cost little on the recorder: an idle process only sleeps in accept. lighttpd hands each request
# to the process serving the fewest, and ends the pool with SIGUSR1: a process finishes the
# request it serves, then ends cleanly. The processes write their standard error where lighttpd
# writes its own.
fastcgi_conf() {
    local socket
    socket="$(cd "$(dirname "$1")" && pwd)/nvr-fastcgi.socket"
    cat <<CONF
server.modules = ("mod_fastcgi")
server.errorlog = "$5"
\$HTTP["url"] =~ "^/cgi-bin/nvr\\.cgi(/|\$)" {
    fastcgi.server = ("/cgi-bin/nvr.cgi" => ((
        "bin-path" => "$2/cgi-bin/nvr.cgi",
        "socket" => "$socket",
        "max-procs" => 4,
        "bin-environment" => ("NVR_ROOT" => "$4"),
        "check-local" => "disable",
        "kill-signal" => 10
    )))
}
CONF
}

{
    cat <<CONF
server.document-root = "$2"
server.bind = "127.0.0.1"
server.port = $3
CONF
    if ((fastcgi)); then fastcgi_conf "$@"; else cgi_conf "$@"; fi
    cat <<CONF
server.http-parseopts = ("url-normalize" => "disable")
index-file.names = ("index.html")
mimetype.assign = (".html" => "text/html; charset=utf-8", ".js" => "text/javascript",
                   ".css" => "text/css", ".json" => "application/json")
CONF
} >"$1"
