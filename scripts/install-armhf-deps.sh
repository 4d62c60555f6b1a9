#!/usr/bin/env bash
# Installs, when missing, what building for the recorder's 32-bit ARM (armhf) and running the
# result under qemu-arm need: the cross compiler, qemu-arm and the armhf libraries (Debian
# multiarch), besides the packages of install-deps.sh.
# Usage: scripts/install-armhf-deps.sh [extra packages...]
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
dpkg --print-foreign-architectures | grep -qx armhf || "${sudo_cmd[@]}" dpkg --add-architecture armhf
scripts/install-deps.sh crossbuild-essential-armhf qemu-user-static libc6:armhf libstdc++6:armhf \
    libjson-c-dev:armhf libsqlite3-dev:armhf nettle-dev:armhf libfcgi-dev:armhf "$@"
