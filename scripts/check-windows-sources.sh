#!/usr/bin/env bash
# Compiles every source of the programs and of their libraries (src/, simulator/)
# as a Windows build sees it: mingw-w64's g++ defines _WIN32, so every
# Q_OS_WIN / _WIN32 branch is compiled and every Unix-only one is left out.
# Syntax and types only (-fsyntax-only) against Qt's own headers: no Qt
# libraries for Windows exist on these machines, so nothing is linked or run.
#
# usage: scripts/check-windows-sources.sh [FILE.cpp...]   (default: every source)
# Exit status: 0 when every file compiles, 1 when one does not (its errors are
# printed), 2 when the compiler or Qt's headers are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=${BREVION_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
QT=${BREVION_QT_HEADERS:-}
if [ -z "$QT" ]; then
    QT=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
    [ -d "$QT/QtCore" ] || QT=/usr/include/x86_64-linux-gnu/qt6
fi
if ! command -v "$CXX" >/dev/null; then
    echo "check-windows-sources: $CXX not found (Debian package g++-mingw-w64-x86-64-posix)" >&2
    exit 2
fi
if [ ! -f "$QT/QtCore/qglobal.h" ]; then
    echo "check-windows-sources: Qt's headers not found in $QT (set BREVION_QT_HEADERS)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What CMake generates, as stand-ins: the version header from its template and
# the project's version, and an empty file for each moc output a source
# includes (its contents only define members already declared).
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt | head -1)
IFS=. read -r major minor patch tweak <<<"$version"
sed -e "s/@PROJECT_VERSION_MAJOR@/${major:-0}/" -e "s/@PROJECT_VERSION_MINOR@/${minor:-0}/" \
    -e "s/@PROJECT_VERSION_PATCH@/${patch:-0}/" -e "s/@PROJECT_VERSION_TWEAK@/${tweak:-0}/" \
    -e "s/@PROJECT_VERSION@/$version/" cmake/BrevionVersion.h.in >"$work/BrevionVersion.h"
grep -rhoE '^#include "(moc_[A-Za-z0-9_]+\.cpp|[A-Za-z0-9_]+\.moc)"' src simulator |
    sed -E 's/^#include "(.*)"/\1/' | sort -u | while read -r generated; do
    : >"$work/$generated"
done

# Third-party headers the sources include, reached without the rest of the
# Linux system headers (which must not shadow mingw's own).
mkdir -p "$work/third-party"
for header in sodium.h sodium qt6keychain; do
    if [ -e "/usr/include/$header" ]; then
        ln -s "/usr/include/$header" "$work/third-party/$header"
    fi
done

includes=(-I"$work" -I"$work/third-party")
for dir in src/*/ simulator/; do
    includes+=(-I"${dir%/}")
done
includes+=(-I"$QT")
for module in QtCore QtGui QtWidgets QtNetwork QtBluetooth QtSerialPort QtSvg QtSvgWidgets QtDBus QtTest QtSql \
    QtPrintSupport QtCharts QtOpenGL QtOpenGLWidgets; do
    [ -d "$QT/$module" ] && includes+=(-I"$QT/$module")
done

# The definitions CMake gives the libraries (each library's own ones only
# matter inside its sources).
defines=(-DBREVION_HAVE_KEYCHAIN -DBREVION_HAVE_DBUS -DBREVION_UPDATE_PUBLIC_KEY=\"\" -DUNICODE -D_UNICODE)

if [ "$#" -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(find src simulator -name '*.cpp' | sort)
fi

# One compiler per core (BREVION_JOBS to change it); each file's errors in a file of its own.
check_one() {
    local file=$1 log
    log="$work/log.$(echo "$file" | tr '/.' '__')"
    if ! "$CXX" -std=c++20 -fsyntax-only -Wno-attributes "${defines[@]}" "${includes[@]}" "$file" 2>"$log"; then
        {
            echo "== $file does not compile for Windows:"
            grep -E 'error|note: ' "$log" | head -40
        } >"$log.failed"
    fi
}
jobs=${BREVION_JOBS:-$(nproc 2>/dev/null || echo 2)}
running=0
for file in "${files[@]}"; do
    check_one "$file" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

if compgen -G "$work/*.failed" >/dev/null; then
    cat "$work"/*.failed
    echo "check-windows-sources: a Windows branch does not compile (see above)" >&2
    exit 1
fi
echo "check-windows-sources: ${#files[@]} sources compile for Windows (syntax only, mingw-w64, Qt's headers)"
