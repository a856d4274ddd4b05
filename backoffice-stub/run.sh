#!/bin/sh
# Starts or stops the stub back office on 127.0.0.1.
#   run.sh start [PORT]   (PORT 0 or absent: a free port) prints the base address
#   run.sh stop
# BREVION_STUB_STATE chooses the state folder (default: state/ beside this script).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
state=${BREVION_STUB_STATE:-$here/state}
mkdir -p "$state"
pidfile="$state/php.pid"

case "${1:-}" in
start)
    port=${2:-0}
    if [ "$port" = 0 ]; then
        port=$(php -r '$s=stream_socket_server("tcp://127.0.0.1:0"); $n=stream_socket_get_name($s,false); echo substr($n, strrpos($n, ":")+1);')
    fi
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        echo "already running (pid $(cat "$pidfile"))" >&2
        exit 1
    fi
    BREVION_STUB_STATE=$state PHP_CLI_SERVER_WORKERS=${PHP_CLI_SERVER_WORKERS:-2} \
        nohup php -S "127.0.0.1:$port" -t "$here/www" "$here/router.php" >"$state/php.log" 2>&1 &
    echo $! >"$pidfile"
    i=0
    while ! php -r "exit(@fsockopen('127.0.0.1', $port) ? 0 : 1);" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 100 ]; then
            echo "the stub did not start; see $state/php.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "$port" >"$state/port"
    echo "http://127.0.0.1:$port"
    ;;
stop)
    if [ -f "$pidfile" ]; then
        # php -S forks its workers: end them, then the server itself.
        pid=$(cat "$pidfile")
        for child in $(pgrep -P "$pid" 2>/dev/null); do
            kill "$child" 2>/dev/null || true
        done
        kill "$pid" 2>/dev/null || true
        rm -f "$pidfile" "$state/port"
    fi
    ;;
*)
    echo "usage: $0 start [PORT] | stop" >&2
    exit 2
    ;;
esac
