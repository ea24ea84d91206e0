#!/usr/bin/env bash
# Fails, naming the places, when clang-format would change a C++ source of
# ours (not the test tools' node_modules).
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
