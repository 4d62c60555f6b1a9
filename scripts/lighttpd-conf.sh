#!/usr/bin/env bash
# Writes a lighttpd configuration that serves the CGI programs of a document root on
# 127.0.0.1 and hands them the device root; the root's other files (the API page) are served as
# they are. The pages send JSON in query strings (braces as they are, quotes as %22) and the
# recorder's web server hands the query to the program as sent: lighttpd's URL normalisation
# (which would turn "{" into "%7B") is off.
#   lighttpd-conf.sh <config file> <document root> <port> <device root> <error log>
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 <config> <document root> <port> <device root> <error log>" >&2; exit 2; }
cat >"$1" <<CONF
server.document-root = "$2"
server.bind = "127.0.0.1"
server.port = $3
server.modules = ("mod_cgi", "mod_setenv")
server.errorlog = "$5"
setenv.add-environment = ("NVR_ROOT" => "$4")
cgi.assign = (".cgi" => "")
server.http-parseopts = ("url-normalize" => "disable")
index-file.names = ("index.html")
mimetype.assign = (".html" => "text/html; charset=utf-8", ".js" => "text/javascript",
                   ".css" => "text/css", ".json" => "application/json")
CONF
