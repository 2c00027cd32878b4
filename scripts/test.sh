#!/usr/bin/env bash
# Installs what is missing, builds and runs every test once, offscreen on temporary folders; nothing is
# retried. Arguments go to ctest (-L store, -R tst_card, ...). The run fails when a test fails, or when
# the tests changed the program folder <build>/Mnemora/.
# The tests run in a build of their own in build-test/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, -O1, line tables only, linked by lld, no benchmarks or demo programs; a
# warning there is an error, and the fuzz targets are built in it and replay their corpora as tests
# (label fuzz). Before any build, every source must be formatted as .clang-format says.
# With MNEMORA_TEST_PLAIN=1 they run in the plain optimised build in build/ instead (the one start.sh
# makes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# First, as it takes seconds: a source out of format fails the run before the build's minutes.
bash "$root/scripts/check-format.sh"
if [ "${MNEMORA_TEST_PLAIN:-0}" = 1 ]; then
    build="$root/build"
    bash "$root/scripts/build.sh"
    jobs=$(nproc)
else
    build="$root/build-test"
    # A cheap build to make: clang (it reads Qt's headers in half the time), little optimisation, line
    # tables only, the faster linker.
    flags="-O1 -g1 -DNDEBUG"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMNEMORA_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DMNEMORA_BUILD_BENCH=OFF -DMNEMORA_BUILD_DEMOS=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
    cmake --build "$build"
    # Two tests more than cores: sanitized, many of them spend their time waiting on pages and children.
    jobs=$(($(nproc) + 2))
fi

# Every file of the program folder with its content (a link with its target), to compare after the run.
listing() {
    cd "$build/Mnemora" && find . -printf '%y %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum
}
before=$(listing)
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
status=0
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@") || status=$?
if ! changes=$(diff <(echo "$before") <(listing)); then
    echo "The tests changed the program folder $build/Mnemora/ (a test must work on its own copy):"
    echo "$changes"
    status=1
fi
exit "$status"
