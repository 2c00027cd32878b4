#!/usr/bin/env bash
# Installs what is missing, builds and starts Mnemora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
exec "$root/build/Mnemora/Mnemora" "$@"
