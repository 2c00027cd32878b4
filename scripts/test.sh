#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen, temporary folders only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$root/build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
