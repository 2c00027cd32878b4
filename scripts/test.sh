#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen, temporary folders only). Arguments go
# to ctest (-L store, -R tst_card, ...). The run fails when a test fails, or when the tests changed the
# program folder build/Mnemora/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bash "$root/scripts/build.sh"

# Every file of the program folder with its content (a link with its target), to compare after the run.
listing() {
    cd "$build/Mnemora" && find . -printf '%y %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum
}
before=$(listing)
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
status=0
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@") || status=$?
if ! changes=$(diff <(echo "$before") <(listing)); then
    echo "The tests changed the program folder $build/Mnemora/ (a test must work on its own copy):"
    echo "$changes"
    status=1
fi
exit "$status"
