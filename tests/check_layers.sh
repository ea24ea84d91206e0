#!/usr/bin/env bash
# The layers of src/: the pure folders (core, extract, output) include no
# toolkit, engine or X11 header and no layer above them; only browser/
# includes WebKit; only platform/ includes X11; no folder includes the window
# above it.
set -u
src=$1
fail=0
check() {  # folder, pattern, what
  local hits
  hits=$(grep -rnE "^\s*#\s*include\s*[<\"]($2)" "$src/$1" 2>/dev/null)
  if [[ -n $hits ]]; then
    echo "$1/ must not include $3:"
    echo "$hits"
    fail=1
  fi
}
toolkit='gtk|gdk|glib|gio|webkit|jsc|X11|cairo|pango|sigc|soup'
for pure in core extract output; do
  check "$pure" "$toolkit" "toolkit, engine or X11 headers"
done
# Each pure layer includes only the layers under it: core, then extract, then output.
check core 'extract/|output/|browser/|platform/|widgets/' "a layer above it"
check extract 'output/|browser/|platform/|widgets/' "a layer above it"
check output 'browser/|platform/|widgets/' "a layer above it"
for folder in core extract output platform widgets; do
  check "$folder" 'webkit|jsc' "WebKit headers"
done
for folder in core extract output browser widgets; do
  check "$folder" 'X11' "X11 headers"
done
for folder in core extract output platform browser widgets; do
  check "$folder" 'main\.h|error_report\.h' "the window"
done
exit $fail
