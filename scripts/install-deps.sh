#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and demonstrate the tool.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
    # build
    g++ cmake ninja-build pkg-config git ccache
    qt6-base-dev qt6-connectivity-dev qt6-serialport-dev qt6-svg-dev qtkeychain-qt6-dev
    # the service record (SQLite through Qt Sql) and its charts
    libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
    libgl-dev libvulkan-dev libxkbcommon-dev libsodium-dev
    # Qt's own dialog texts in French, German and Spanish
    qt6-translations-l10n
    # tests, benchmarks, fuzzing
    libbenchmark-dev clang libclang-rt-14-dev fonts-dejavu-core
    # the visit sheet read back (pdftotext, pdfinfo, pdftoppm)
    poppler-utils
    # back-office stub, virtual pump over a pseudo-terminal, screenshots
    php-cli php-soap php-sqlite3 socat xvfb xauth x11-utils imagemagick xdotool
    # BlueZ double on a private system bus for the Bluetooth tests
    dbus-daemon python3-dbusmock
    # package build and its checks
    dpkg-dev file lintian
    # the Windows branches, compiled syntax-only against Qt's headers
    g++-mingw-w64-x86-64-posix
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -qq; then
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "apt-get update failed and packages are missing: ${missing[*]}" >&2
        exit 1
    fi
    echo "apt-get update failed; every package is already installed, going on" >&2
fi
if [ "${#missing[@]}" -gt 0 ]; then
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
