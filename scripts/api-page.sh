#!/usr/bin/env bash
# Installs the API page into a folder the web server serves (the run command's /api/): Swagger UI
# from npm (the version tools/api_page/package-lock.json pins), the page's own files and
# docs/openapi.json.
#   api-page.sh <folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
cd "$(dirname "$0")/.."
page=tools/api_page
if [ ! -d "$page/node_modules/swagger-ui-dist" ]; then
    npm ci --prefix "$page" --no-audit --no-fund --loglevel=error >/dev/null
fi
mkdir -p "$1"
cp "$page/node_modules/swagger-ui-dist/swagger-ui-bundle.js" \
   "$page/node_modules/swagger-ui-dist/swagger-ui.css" "$page/index.html" "$page/md5.js" \
   "$page/session.js" docs/openapi.json "$1/"
