#!/usr/bin/env bash
# The main job, from a fresh Debian 12 machine: packages, build, then the tool
# against a virtual pump and the stub back office on 127.0.0.1, with a demo data
# folder and installation file of its own (your settings are never touched).
#
# With a display: brevion-connect opens; log in with the demo technician shown
# below, watch the pump found, paired and monitored, and type commands for the
# virtual pump here (upload-history, test-mode, status, disconnect, quit).
# Without a display (or with BREVION_DEMO_HEADLESS=1): the same runs under Xvfb,
# walks through login, monitoring and a history upload by itself and writes
# screenshots to a folder it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# BREVION_DEMO_BIN runs programs built elsewhere (a developer's own build folder).
if [ -z "${BREVION_DEMO_BIN:-}" ]; then
    bash scripts/install-deps.sh
    cmake --preset default
    cmake --build --preset default --target brevion-connect brevion-pump-sim brevion-cli
fi
bin="${BREVION_DEMO_BIN:-$root/build/default/bin}"
demo="${BREVION_DEMO_DIR:-$root/build/demo}"
shots="$demo/screenshots"
rm -rf "$demo"
mkdir -p "$demo/data" "$demo/stub" "$shots"

pids=()
cleanup() {
    set +e
    [ -n "${pump_fd:-}" ] && exec 7>&-
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    BREVION_STUB_STATE="$demo/stub" backoffice-stub/run.sh stop
    wait 2>/dev/null
}
trap cleanup EXIT

free_port() {
    php -r '$s=stream_socket_server("tcp://127.0.0.1:0"); $n=stream_socket_get_name($s,false); echo substr($n, strrpos($n, ":")+1);'
}

# The stub back office (technicians from backoffice-stub/seed.json).
stub_url=$(BREVION_STUB_STATE="$demo/stub" backoffice-stub/run.sh start)
stub_port=${stub_url##*:}

# The virtual pump, KELMOR-12345 (the pump the demo technician may service),
# reading its operator commands from a pipe.
pump_port=$(free_port)
mkfifo "$demo/pump.in"
"$bin/brevion-pump-sim" --listen "127.0.0.1:$pump_port" --serial 12345 <"$demo/pump.in" >"$demo/pump.log" 2>&1 &
pids+=($!)
exec 7>"$demo/pump.in"
pump_fd=7
pump() { echo "$1" >&7; }

cat >"$demo/installation.ini" <<EOF
[BackOffice]
ProductionHost=127.0.0.1:$stub_port
DevelopmentHost=127.0.0.1:$stub_port
UpdateHost=127.0.0.1:$stub_port
[Bluetooth]
PairingPin=1234
[Security]
ScrambleKey=BREVIO
EOF
export BREVION_DATA_DIR="$demo/data"
export BREVION_INSTALLATION_FILE="$demo/installation.ini"
export QT_LOGGING_RULES="qt.bluetooth*=false"
app=("$bin/brevion-connect" --simulate "127.0.0.1:$pump_port")

echo
echo "Back office (stub): $stub_url"
echo "Virtual pump:       KELMOR-12345 on 127.0.0.1:$pump_port"
echo "Data folder:        $demo/data"
echo "Log in as:          demo / brevion-demo"
echo

if [ -n "${DISPLAY:-}" ] && [ -z "${BREVION_DEMO_HEADLESS:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "${app[@]}" &
    app_pid=$!
    pids+=("$app_pid")
    echo "Commands for the virtual pump: upload-history, test-mode, status, disconnect, quit"
    while kill -0 "$app_pid" 2>/dev/null; do
        if read -r -t 1 line; then
            [ -n "$line" ] && pump "$line"
            [ "$line" = quit ] && break
        fi
    done
    exit 0
fi

# No display: the walk-through under Xvfb.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
export QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.2
done
# A plain background so the windows stand out.
command -v xsetroot >/dev/null && xsetroot -solid '#3c4650'

shot() {
    sleep "${2:-1}"
    import -window root "$shots/$1.png"
    echo "  $shots/$1.png"
}
window() { # the visible window whose title starts with $1
    xdotool search --sync --onlyvisible --name "^$1" | head -n 1
}

"${app[@]}" >"$demo/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

echo "Walk-through (screenshots):"
login=$(window "Brevion")
xdotool windowfocus --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 200 60 click 1
xdotool type --delay 40 "demo"
xdotool key Tab
xdotool type --delay 40 "brevion-demo"
shot 01-login 0.5
xdotool key Return

# The device search finds and pairs KELMOR-12345, then the pump streams.
main=$(window "Brevion® Connect -")
shot 02-device-search 0.2
for _ in $(seq 60); do
    grep -q "client connected" "$demo/pump.log" && break
    sleep 0.5
done
shot 03-monitoring 6

# The history section, then an upload started on the pump.
xdotool mousemove --window "$main" 670 188 click 1
shot 04-history-instructions 1
pump upload-history
shot 05-history-result 6
xdotool mousemove --window "$main" 220 188 click 1
shot 06-after-history 1

xdotool key --window "$main" alt+F4 2>/dev/null || true
kill "$app_pid" 2>/dev/null || true
echo
echo "Screenshots: $shots"
echo "History files: $demo/data/Kelmor/Data"
