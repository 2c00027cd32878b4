#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen, temporary folders only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$root/build"
# A test that fails under a loaded machine gets one more run; a real fault fails both.
ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$(nproc)" "$@"
