#!/usr/bin/env bash
# The main job, from a fresh Debian 12 machine: packages, build, then decode the
# sample pump capture with the command-line tool (one JSON line per record).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target brevion-cli
./build/default/bin/brevion-cli decode docs/samples/pump-capture.bin
