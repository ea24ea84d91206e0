#!/usr/bin/env bash
# What the build cannot refuse: X11's headers lie where every library reaches
# them, so only platform/ may include them; a relative path anywhere in an
# include would reach round a library's include path; and widgets/ never
# includes the window.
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
for folder in core text extract output browser widgets window batch; do
  check "$folder" 'X11/' "X11 headers"
done
for folder in core text extract output platform browser widgets window batch; do
  check "$folder" '([^"<>]*/)?\.\.?/' "a header by a relative path"
done
check widgets '(\.\./)*window/' "the window"
check batch '(\.\./)*(window|widgets)/' "the window or its widgets"
exit $fail
