#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need, when missing.
# Usage: scripts/install-deps.sh [extra packages...]
set -euo pipefail

packages=(cmake g++ make pkg-config libjson-c-dev libsqlite3-dev sqlite3 libgtest-dev googletest
          nettle-dev clang libclang-rt-14-dev lighttpd ffmpeg openssl iproute2 util-linux
          valgrind tcpdump libfcgi-dev "$@")
missing=()
for package in "${packages[@]}"; do
    # A machine may bring Node.js and npm of its own (not Debian's packages, which would clash
    # with them): the commands are what counts.
    case "$package" in
        nodejs) command -v node >/dev/null && continue ;;
        npm) command -v npm >/dev/null && continue ;;
    esac
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
