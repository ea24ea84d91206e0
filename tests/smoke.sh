#!/usr/bin/env bash
# The installed program answers --help, --version and a wrong command line,
# writes a view of a page with --dump, starts with a fresh home on the page
# its command line names, shows its
# window with the class its desktop entry names, and exits with code 0 when
# the window is closed.
set -u
build=$1
source "$(dirname "$0")/programs/page_processes.sh"
xwin=$build/tests/xwin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null || exit 1
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"

# The command line's own answers, with or without a display.
velliper=$work/prefix/bin/velliper
check() {  # expected-status expected-stream-text description command...
  local status=$1 want=$2 what=$3
  shift 3
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" 2>&1)
  got=$?
  if [[ $got -ne $status || $out != *"$want"* ]]; then
    echo "$what: exit code $got, output: $out"
    exit 1
  fi
}
check 0 "Usage: velliper [ADDRESS]" "--help" "$velliper" --help
check 0 "velliper 1.0" "--version" "$velliper" --version
check 2 "velliper: unknown option '--bogus'; see 'velliper --help'" "an unknown option" \
  "$velliper" --bogus
[[ $(env -u DISPLAY "$velliper" --bogus 2>&1 | wc -l) -eq 1 ]] || { echo "not one line"; exit 1; }
check 2 "one address at most" "two addresses" "$velliper" a b

# Without a display: a message and exit code 1.
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/prefix/bin/velliper" 2>&1)
status=$?
if [[ $status -ne 1 || $message != *"cannot open a display"* ]]; then
  echo "without a display: exit code $status, message: $message"
  exit 1
fi

marker="smoke-page-$$"
printf '<html><body><p>%s</p></body></html>\n' "$marker" >"$work/page.html"

# One view of a page on standard output, the window never shown; a page that
# cannot be read exits 1 with the reason.
dumped=$("$velliper" --dump --views=text "$work/page.html" 2>"$work/dump_stderr")
status=$?
if [[ $status -ne 0 || $dumped != "$marker" ]]; then
  echo "--dump: exit code $status, output: $dumped, $(cat "$work/dump_stderr")"
  exit 1
fi
# Without a display, on a virtual one of its own, which ends with it.
servers_before=$(pgrep -x Xvfb | sort)
dumped=$(env -u DISPLAY -u WAYLAND_DISPLAY "$velliper" --dump --views=text "$work/page.html" 2>&1)
status=$?
if [[ $status -ne 0 || $dumped != "$marker" ]]; then
  echo "--dump without a display: exit code $status, output: $dumped"
  exit 1
fi
servers_after=$(pgrep -x Xvfb | sort)
[[ $servers_after == "$servers_before" ]] || { echo "--dump left an X server behind"; exit 1; }
html=$("$velliper" --dump --views=html "$work/page.html" 2>/dev/null)
[[ $html == *"<p>$marker</p>"* ]] || { echo "--dump of the HTML view: $html"; exit 1; }
# Standard output that fails stops the run, saying so.
"$velliper" --dump --views=text "$work/page.html" >/dev/full 2>"$work/dump_stderr"
status=$?
if [[ $status -ne 3 || $(cat "$work/dump_stderr") != *"cannot write to standard output: No space left on device"* ]]; then
  echo "--dump to a full disk: exit code $status, $(cat "$work/dump_stderr")"
  exit 1
fi
"$velliper" --dump --urls="$work/no-such-list" >/dev/null 2>"$work/dump_stderr"
status=$?
if [[ $status -ne 3 || $(cat "$work/dump_stderr") != "velliper: cannot read $work/no-such-list: No such file or directory" ]]; then
  echo "--dump of a missing list: exit code $status, $(cat "$work/dump_stderr")"
  exit 1
fi
"$velliper" --dump --timeout=20 http://127.0.0.1:9/ >/dev/null 2>"$work/dump_stderr"
status=$?
if [[ $status -ne 1 || $(cat "$work/dump_stderr") != "velliper: http://127.0.0.1:9/: "* ]]; then
  echo "--dump of a refused port: exit code $status, $(cat "$work/dump_stderr")"
  exit 1
fi

# Opened on a page given on the command line, instead of the start page: its
# source reaches the working folder.
"$work/prefix/bin/velliper" "$work/page.html" 2>"$work/stderr" &
pid=$!
if ! "$xwin" wait Velliper 60; then
  echo "the window did not appear"
  kill "$pid" 2>/dev/null
  exit 1
fi
[[ -d $XDG_CACHE_HOME/VelliperFiles ]] || { echo "no working folder"; kill "$pid"; exit 1; }
for _ in $(seq 100); do
  grep -qs "$marker" "$XDG_CACHE_HOME"/VelliperFiles/* && break
  sleep 0.1
done
grep -qs "$marker" "$XDG_CACHE_HOME"/VelliperFiles/* ||
  { echo "the page given on the command line was not opened"; kill "$pid"; exit 1; }
# The desktop entry names the window's class, so that launchers match the two.
class=$("$xwin" class Velliper)
entry=$(sed -n 's/^StartupWMClass=//p' "$work/prefix/share/applications/com.brantover.velliper.desktop")
if [[ -z $class || $class != "$entry" ]]; then
  echo "the window's class \"$class\" is not the desktop entry's StartupWMClass \"$entry\""
  kill "$pid"
  exit 1
fi
# The engine's processes of the program, sandboxed or not.
engine=()
for _ in $(seq 100); do
  for p in $(descendants "$pid"); do
    is_page_process "$p" && engine+=("$p")
  done
  ((${#engine[@]} > 0)) && break
  sleep 0.1
done
((${#engine[@]} > 0)) || { echo "no page process"; kill "$pid"; exit 1; }
"$xwin" close Velliper
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end after its window was closed"
  kill "$pid"
  exit 1
fi
wait "$pid"
status=$?
echo "exit code $status"
[[ $status -eq 0 ]] || exit 1

# Nothing of the engine is left behind, and it did not complain on the way out.
left=$(pages_left 2 "${engine[@]}")
if [[ -n $left ]]; then
  echo "page processes left after the program ended: $left"
  exit 1
fi
if grep -q "didn't exit as expected" "$work/stderr"; then
  echo "the engine complained: $(cat "$work/stderr")"
  exit 1
fi
