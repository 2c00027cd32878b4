#!/usr/bin/env bash
# Installs what is missing, builds and starts Mnemora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
program="$root/build/Mnemora/Mnemora"
if [[ ! -x "$program" ]]; then
    echo "Mnemora is built up to its card store and controls; the program window arrives with the shell."
    exit 0
fi
exec "$program" "$@"
