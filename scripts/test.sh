#!/usr/bin/env bash
# Sets up, builds and runs every test (under Xvfb when there is no display),
# then the unit and window tests once more, built with the address and
# undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
# The WARC reader that checks --warc, a test tool Debian lacks.
if [[ ! -d tests/warc/node_modules/warcio ]]; then
  if ! command -v npm >/dev/null; then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends nodejs npm
  fi
  npm install --prefix tests/warc --no-audit --no-fund --no-package-lock --loglevel=error
fi
build=${VELLIPER_BUILD_DIR:-build}

# The engine's sandbox stays on unless it cannot start here (for instance in
# a container without user namespaces); only the tests ever turn it off.
if ! bwrap --ro-bind / / --dev /dev --proc /proc true 2>/dev/null; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

display=()
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
ctest=(ctest --output-on-failure -j "$(nproc)")
status=0
dbus-run-session -- "${display[@]}" "${ctest[@]}" --test-dir "$build" || status=$?

sanitized=$build-sanitize
cmake -S . -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLIPER_SANITIZE=ON \
  -DVELLIPER_BENCH=OFF >/dev/null
cmake --build "$sanitized" -j "$(nproc)"
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  "${ctest[@]}" --test-dir "$sanitized" -L unit || status=$?
# The toolkit and the engine keep caches for the life of the process, which
# the leak check would report; every other report still fails the test.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 dbus-run-session -- "${display[@]}" \
  "${ctest[@]}" --test-dir "$sanitized" -L gui || status=$?
exit $status
