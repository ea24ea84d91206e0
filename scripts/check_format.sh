#!/usr/bin/env bash
# Fails, naming the places, when clang-format would change a C++ source.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
