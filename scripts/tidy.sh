#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every source of src/, with the compile
# commands of the build folder given; any finding fails.
set -euo pipefail
build=${1:?the build folder}
root="$(cd "$(dirname "$0")/.." && pwd)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" "$root/src/.*\.cpp$" >"$log" 2>&1 ||
  grep -qE '(warning|error):' "$log"; then
  grep -E '(warning|error):' "$log" | sort -u
  echo "clang-tidy found the above"
  exit 1
fi
