#!/usr/bin/env bash
# Every test, from a fresh Debian 12 machine: packages, build, then CTest.
# The tests start the services they need themselves (virtual pump, PHP back
# office) on 127.0.0.1 and stop them afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default "$@"
