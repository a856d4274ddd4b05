#!/usr/bin/env bash
# The main job, from a fresh Debian 12 machine: packages, build, then the tool
# against two virtual pumps and the stub back office on 127.0.0.1, with a demo
# data folder and installation file of its own (your settings are never touched).
#
# With a display: brevion-connect opens; log in with the demo technician shown
# below, pick KELMOR-12345 among the two pumps found, watch it paired and
# monitored, and type commands for the virtual pump here (upload-history,
# test-mode, status, disconnect, quit).
# Without a display (or with BREVION_DEMO_HEADLESS=1): the same runs under Xvfb
# and walks by itself through login, device search, monitoring, the pump lost
# and found again, a history upload, a conformity test, an intervention report
# and the maintenance page's versions, writing screenshots to a folder it prints.
#
# BREVION_DEMO_LANG=gb (or de, es; fr by default) starts the tool in that
# language; the screenshots of a language other than French end in "-<code>".
# BREVION_DEMO_PUMP_FAULTS="--leak" (any brevion-pump-sim fault options) gives
# KELMOR-12345 those faults, so that its conformity test fails; the test's
# summary is then saved as 08b-test-summary-fail.png. BREVION_DEMO_DISPLAY=:N
# walks through on an X display already running instead of a fresh Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# BREVION_DEMO_BIN runs programs built elsewhere (a developer's own build folder).
# BREVION_DEMO_DISPLAY=:N runs the headless walk-through on that Xvfb display.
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
    [ -n "${pump2_fd:-}" ] && exec 8>&-
    [ -n "${pump_pid:-}" ] && kill -CONT "$pump_pid" 2>/dev/null
    [ -n "${pump2_pid:-}" ] && kill -CONT "$pump2_pid" 2>/dev/null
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

# The stub back office: the technicians of backoffice-stub/seed.json, the demo
# technician authorised for both virtual pumps.
stub_url=$(BREVION_STUB_STATE="$demo/stub" BREVION_STUB_SEED="$root/backoffice-stub/demo-seed.json" \
    backoffice-stub/run.sh start)
stub_port=${stub_url##*:}
# With a display the technician drives the demo; without one it walks itself
# through, ten times faster than life (see below).
headless=1
if [ -n "${DISPLAY:-}" ] && [ -z "${BREVION_DEMO_HEADLESS:-}" ] && xdpyinfo >/dev/null 2>&1; then
    headless=
fi
time_scale=10
pump_scale=()
[ -z "$headless" ] || pump_scale=(--time-scale "$time_scale")

# The virtual pump, KELMOR-12345 (the pump the demo technician services),
# reading its operator commands from a pipe.
pump_port=$(free_port)
mkfifo "$demo/pump.in"
start_pump() { # (again after pump_off: the same pump, on the same port)
    # shellcheck disable=SC2086 # the fault options are words
    "$bin/brevion-pump-sim" --listen "127.0.0.1:$pump_port" --serial 12345 "${pump_scale[@]}" ${BREVION_DEMO_PUMP_FAULTS:-} \
        <"$demo/pump.in" >>"$demo/pump.log" 2>&1 &
    pump_pid=$!
    pids+=("$pump_pid")
}
start_pump
exec 7>"$demo/pump.in"
pump_fd=7
pump() { echo "$1" >&7; }
# A second pump in reach, KELMOR-20001, also authorised: the device dialog
# lists both and the technician picks one. Its commands: "20001 <command>".
pump2_port=$(free_port)
mkfifo "$demo/pump2.in"
"$bin/brevion-pump-sim" --listen "127.0.0.1:$pump2_port" --serial 20001 "${pump_scale[@]}" \
    <"$demo/pump2.in" >"$demo/pump2.log" 2>&1 &
pump2_pid=$!
pids+=("$pump2_pid")
exec 8>"$demo/pump2.in"
pump2_fd=8

# What the back office offers for download (a newer firmware and compressor
# file): the login fetches them into the data folder's Update folder, where the
# maintenance page finds the newest of each by the versions in their names. The
# parameter files are real ones, the second pump's tables as brevion-cli reads
# them, so sending one to a pump works; the firmware image is a few bytes the
# virtual pump takes as it takes any image (it has no software to replace).
mkdir -p "$demo/stub/update"
read_table() { # NATURE FILE, from the second pump once it listens
    local _
    for _ in $(seq 25); do
        BREVION_DATA_DIR="$demo/params-read" "$bin/brevion-cli" params read --device "tcp:127.0.0.1:$pump2_port" \
            --nature "$1" --file "$2" >>"$demo/params-read.log" 2>&1 && return 0
        sleep 0.2
    done
    echo "demo: the second pump's $1 table could not be read (see $demo/params-read.log)" >&2
    exit 1
}
read_table compressor "$demo/stub/update/VKLM6_POMPE_AUTO_V168.10.csv"
read_table mattress "$demo/stub/update/VKLM6_MA_MAX_V226.csv"
printf 'KELMOR6 demo image\n' >"$demo/stub/update/KELMOR6_V41387.2.enc"

cat >"$demo/installation.ini" <<EOF
[BackOffice]
ProductionHost=http://127.0.0.1:$stub_port
DevelopmentHost=http://127.0.0.1:$stub_port
UpdateHost=http://127.0.0.1:$stub_port
[Bluetooth]
PairingPin=1234
[Security]
ScrambleKey=BREVIO
EOF
export BREVION_DATA_DIR="$demo/data"
# The language the tool starts in, as the language bar would have stored it.
demo_lang=${BREVION_DEMO_LANG:-fr}
case "$demo_lang" in
fr) lang_index=0 suffix= ;;
gb) lang_index=1 suffix=-gb ;;
de) lang_index=2 suffix=-de ;;
es) lang_index=3 suffix=-es ;;
*) echo "BREVION_DEMO_LANG: fr, gb, de or es" >&2; exit 2 ;;
esac
mkdir -p "$demo/data/Kelmor"
printf '[GENERAL]\r\nLANGUAGE=%s\r\n' "$lang_index" >"$demo/data/Kelmor/brevion-connect.ini"
export BREVION_INSTALLATION_FILE="$demo/installation.ini"
export QT_LOGGING_RULES="qt.bluetooth*=false"
app=("$bin/brevion-connect" --simulate "127.0.0.1:$pump_port,127.0.0.1:$pump2_port")

echo
echo "Back office (stub): $stub_url"
echo "Virtual pumps:      KELMOR-12345 on 127.0.0.1:$pump_port, KELMOR-20001 on 127.0.0.1:$pump2_port"
echo "Data folder:        $demo/data"
echo "Log in as:          demo / brevion-demo"
echo

if [ -z "$headless" ]; then
    "${app[@]}" &
    app_pid=$!
    pids+=("$app_pid")
    echo "Pick KELMOR-12345 in the device list (double-click)."
    echo "Commands for the virtual pump: upload-history, test-mode, status, disconnect, quit"
    echo "(for KELMOR-20001: 20001 <command>)"
    while kill -0 "$app_pid" 2>/dev/null; do
        if read -r -t 1 line; then
            case "$line" in
            "") ;;
            "20001 "*) echo "${line#20001 }" >&8 ;;
            *) pump "$line" ;;
            esac
            [ "$line" = quit ] && break
        fi
    done
    exit 0
fi

# No display: the walk-through under Xvfb.
if [ -n "${BREVION_DEMO_DISPLAY:-}" ]; then
    display=$BREVION_DEMO_DISPLAY
else
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
    pids+=($!)
fi
export DISPLAY=$display
export QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.2
done
# A plain background so the windows stand out.
command -v xsetroot >/dev/null && xsetroot -solid '#3c4650'

window() { # the visible window whose title starts with $1 (gives up after a minute)
    timeout 60 xdotool search --sync --onlyvisible --name "^$1" | head -n 1
}
# Screenshot $1 after $2 seconds, cut to window $3 (the main window by default;
# the dialogs open over it).
shot() {
    sleep "${2:-1}"
    local win=${3:-${main:-}} crop=()
    if [ -n "$win" ]; then
        eval "$(xdotool getwindowgeometry --shell "$win")"
        crop=(-crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage)
    fi
    import -window root "${crop[@]}" "$shots/$1$suffix.png"
    echo "  $shots/$1$suffix.png"
}
# Waits until the program's log, from the last log_mark on, has a line
# containing $1 (at most $2 seconds).
log_from=0
log_mark() { log_from=$(cat "$demo"/data/Kelmor/Logs/[0-9]*.log 2>/dev/null | wc -l); }
await_log() {
    for _ in $(seq $((${2:-60} * 5))); do
        cat "$demo"/data/Kelmor/Logs/[0-9]*.log 2>/dev/null | tail -n +$((log_from + 1)) | grep -qF -- "$1" && return 0
        sleep 0.2
    done
    echo "  (no \"$1\" in the program's log after ${2:-60} s)" >&2
    return 1
}
login_win=
login() { # fills the login window and sends it
    local win
    win=$(window "Brevion")
    login_win=$win
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" 200 60 click 1 key ctrl+a
    xdotool type --delay 40 "demo"
    xdotool key Tab ctrl+a
    xdotool type --delay 40 "brevion-demo"
    [ -z "${1:-}" ] || shot "$1" 0.5 "$win"
    xdotool key Return
}
main_window() { # the main window: the product's window that is not the login window
    local id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name "^Brevion" 2>/dev/null); do
            [ "$id" != "$login_win" ] && echo "$id" && return 0
        done
        sleep 0.2
    done
    return 1
}
section() { # opens the section whose button is $1 in main.ini: Alt and its mnemonic
    local text letter
    text=$(grep -m1 "^$1=" "$root/lang/$demo_lang/main.ini" | cut -d= -f2-)
    letter=${text#*&}
    letter=${letter:0:1}
    letter=${letter,,}
    [ "$letter" = "ü" ] && letter=udiaeresis
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key "alt+$letter"
    sleep 0.5
}
click() { # clicks at $1,$2 in the main window
    xdotool mousemove --window "$main" "$1" "$2" click 1
}

echo "Walk-through (screenshots):"

pick_pump() { # both authorised pumps answer: KELMOR-12345 (the list's first row, as
    # in the --simulate list) is double-clicked; screenshot $1 of the list first
    local config
    config=$(window "(Con|Kon)figura")
    await_log "plusieurs périphériques autorisés" 30 || true
    [ -z "${1:-}" ] || shot "$1" 0.5
    xdotool mousemove --window "$config" 312 191 click --repeat 2 --delay 100 1
}

# 1. The device search. A virtual pump is found the moment it answers, while a
# radio search takes seconds: both pumps are held still (SIGSTOP) until the
# dialog is up. The search gives a pump 5 s, so this first start runs in real
# time.
# (Only once both listen: a pump held still before it binds its port refuses the search.)
for _ in $(seq 100); do
    grep -q "^listening" "$demo/pump.log" 2>/dev/null && grep -q "^listening" "$demo/pump2.log" 2>/dev/null && break
    sleep 0.2
done
kill -STOP "$pump_pid" "$pump2_pid"
BREVION_TIME_SCALE=1 "${app[@]}" >"$demo/app-search.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
login 01-login
main=$(main_window)
window "(Con|Kon)figura" >/dev/null
log_mark
kill -CONT "$pump_pid" "$pump2_pid"
pick_pump 02-device-search
await_log "Périphérique appairé avec succes" 30 || true
sleep 1
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
main=

# 2. The rest ten times faster than life (the pump too, see above), so that the
# guided test of about eight virtual minutes lasts under one. Every time-out of
# the program scales with it: the stub answers well within the 3 s that the
# back office's 30 s become.
export BREVION_TIME_SCALE=$time_scale
log_mark
clients=$(grep -c "client connected" "$demo/pump.log" || true)
"${app[@]}" >"$demo/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
login
main=$(main_window)
pick_pump
# The search's probe, then the window's own connection.
for _ in $(seq 60); do
    [ "$(grep -c "client connected" "$demo/pump.log")" -ge $((clients + 2)) ] && break
    sleep 0.5
done
shot 03-monitoring 3

# The pump drops and comes back. "disconnect" on the pump's console cuts the
# link: the tool finds the pump again at its first attempt, too fast for a
# picture. Then the pump is switched off: the values go grey, the countdown
# stops and the status line counts the attempts, each pause longer than the
# last; switched on again, the pump is found at the next attempt and
# monitoring goes on by itself.
log_mark
pump disconnect
await_log "Compresseur retrouvé" 30 || true
log_mark
pump quit
wait "$pump_pid" 2>/dev/null || true
shot 03a-monitoring-lost 2
start_pump
await_log "Compresseur retrouvé" 60 || true
shot 03b-monitoring-back 2
# Tab from the monitoring section's button reaches the next section's, which
# shows its dashed focus frame while the live page stays.
section btnMonitoring
xdotool key Tab
shot 12-section-bar-focus 1

# The history section (Alt and the section's letter, as a technician on the
# keyboard goes), then an upload started on the pump.
section btnHistoric
shot 04-history-instructions 1
pump upload-history
await_log "Historique enregistré" 60 || true
shot 05-history-result 1
section btnMonitoring
shot 06-monitoring-wait 1

# The report section; its test button leads to the test page. The pump is put in
# test mode (the technician's manipulation on the pump), then the test started.
section btnReport
sleep 1
click 846 317
shot 07-test-instructions 1
pump test-mode
sleep 1
click 449 612
# The last check (deflation) runs the distributor for 35 virtual seconds; every
# other check has its verdict by then. At the end the results stay with the
# summary of every check, failed ones first; Enter goes on to the report page.
if [ -z "${BREVION_DEMO_PUMP_FAULTS:-}" ]; then
    await_log "Démarrage distributeur" 120 || true
    shot 08-test-result 1
fi
await_log "Fichier de test enregistré" 120 || true
if [ -z "${BREVION_DEMO_PUMP_FAULTS:-}" ]; then
    shot 08a-test-summary 1
else
    shot 08b-test-summary-fail 1
fi
xdotool key Return

# The customer, then the request to the back office (the stub keeps the history
# and test files it receives). The report is not opened: that starts a browser.
sleep 1
field() { # types $3 into the report page's field at $1,$2
    click "$1" "$2"
    xdotool type --delay 20 "$3"
}
field 376 262 "Clinique des Tilleuls"
field 376 290 "12 rue des Lilas"
field 181 318 "69003"
field 439 318 "Lyon"
field 376 346 "04 72 00 00 00"
field 376 374 "accueil@tilleuls.example"
log_mark
click 274 611
await_log "Rapport produit" 60 || true
shot 09-report 1

# The maintenance section: the versions are read once the pump is in test mode,
# each beside the newest file the login downloaded.
log_mark
section btnMaintenance
sleep 1
click 80 265
sleep 1
pump test-mode
await_log "lecture des versions" 60 || true
shot 10-maintenance 1

# The pumps section: the pumps this workstation serviced with their visits. Four
# earlier tests of the pump are taken in first (copies of today's result dated
# 9, 6, 4 and 2 months back, the leak worsening from one to the next), as the
# record takes in the files of a data folder; the chart then shows the leak
# across the visits against its limit.
data="$demo/data/Kelmor/Data"
latest=$(ls -t "$data"/Test-KELMOR-12345-*.csv | head -n 1)
python3 - "$latest" "$data" <<'PY'
import datetime, os, sys
from pathlib import Path
source, folder = Path(sys.argv[1]), Path(sys.argv[2])
names, values = source.read_text(encoding="latin-1").splitlines()[:2]
names, values = names.split(";"), values.split(";")
today = datetime.datetime.now().replace(hour=10, minute=5, second=0)
for days, leak in [(270, 3), (180, 6), (120, 9), (60, 12)]:
    when = today - datetime.timedelta(days=days)
    row = list(values)
    row[names.index("leakPressure")] = str(leak)
    name = f"Test-KELMOR-12345-{when.year}{when.month}{when.day}-{when.hour}{when.minute}{when.second}.csv"
    path = folder / name
    path.write_bytes((";".join(names) + "\r\n" + ";".join(row) + "\r\n").encode("latin-1"))
    # The record dates a file it takes in by its time of writing.
    os.utime(path, (when.timestamp(), when.timestamp()))
PY
"$bin/brevion-cli" record import >"$demo/record-import.log" 2>&1 || true
section btnPumps
shot 12-pumps 2

kill "$app_pid" 2>/dev/null || true
echo
echo "Screenshots: $shots"
echo "History files: $demo/data/Kelmor/Data"
