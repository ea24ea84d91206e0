#!/usr/bin/env bash
# Closing the window while a page loads, while a 50 MB view is read, while it
# is shown, while the page's process no longer answers, while its script
# runs an endless loop, and with a dialog up (the print dialog the page asked
# for, its alert, where a download goes, the Print button's, an error box):
# the program ends with code 0 within its time, no page process of the
# engine outlives it by more than 2 s, and the engine prints no complaint on
# the way out.
set -u
program=$1
source "$(dirname "$0")/programs/page_processes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

for moment in loading reading shown stopped busy printing alert download print error; do
  export HOME=$work/$moment XDG_CACHE_HOME=$work/$moment/.cache
  mkdir -p "$HOME"
  timeout 240 "$program" "$moment" >"$work/$moment.pids" 2>"$work/$moment.err"
  code=$?
  if [[ $code -ne 0 ]]; then
    echo "$moment: exit code $code: $(cat "$work/$moment.err")"
    status=1
    continue
  fi
  mapfile -t engine <"$work/$moment.pids"
  if ((${#engine[@]} == 0)); then
    echo "$moment: no page process was seen"
    status=1
  fi
  left=$(pages_left 2 "${engine[@]}")
  if [[ -n $left ]]; then
    echo "$moment: page processes left after the program ended: $left"
    kill -KILL $left 2>/dev/null
    status=1
  fi
  if grep -q -e "didn't exit as expected" -e "CRITICAL" "$work/$moment.err"; then
    echo "$moment: the engine complained: $(cat "$work/$moment.err")"
    status=1
  fi
  echo "$moment: done"
done
exit $status
