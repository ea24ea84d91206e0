#!/usr/bin/env bash
# Sets up, builds and runs every test; under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build=${VELLIPER_BUILD_DIR:-build}

# The engine's sandbox stays on unless it cannot start here (for instance in
# a container without user namespaces); only the tests ever turn it off.
if ! bwrap --ro-bind / / --dev /dev --proc /proc true 2>/dev/null; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

run=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)")
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
exec dbus-run-session -- "${run[@]}"
