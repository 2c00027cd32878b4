#!/usr/bin/env bash
# Checks that every C++ source of ours is formatted as the repository's .clang-format says, and names
# the files that are not. With --fix it formats them in place instead (the build's "format" target).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tool=clang-format-14
if ! command -v "$tool" > /dev/null; then
    echo "$tool is missing: bash scripts/install-deps.sh installs it." >&2
    exit 2
fi
# The source folders only: the build folders inside the tree hold generated files.
folders=(bench browse controls editor fuzz langtools media packages platform resources shell store study tests
    tools updater)
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2> /dev/null | sort -z)
if [ "${1:-}" = --fix ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i
    exit 0
fi
# One clang-format per 50 files, on every core: the check takes seconds.
status=0
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" --dry-run -Werror 2>&1) || status=$?
bad=$(sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: .*\[-Wclang-format-violations\]$/\1/p' <<< "$report" |
    sort -u)
if [ -n "$bad" ]; then
    echo "These files are not formatted as .clang-format says:"
    sed 's/^/    /' <<< "$bad"
    echo "Format them with: cmake --build build --target format   (or: bash scripts/check-format.sh --fix)"
    exit 1
fi
# A failure that named no file (a broken .clang-format, a tool that did not run) is no pass either.
if [ "$status" != 0 ]; then
    echo "The format check failed:"
    echo "$report"
    exit 1
fi
echo "Format check: ${#files[@]} files formatted as .clang-format says."
