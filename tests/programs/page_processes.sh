# For the test scripts that watch the engine's page processes; sourced.

# Whether process $1 is a page process of the engine.
is_page_process() {
  [[ $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null) == *WebKitWebProcess* ]]
}

# The processes that descend from process $1, one a line.
descendants() {
  local parent=$1 child
  for child in $(pgrep -P "$parent"); do
    echo "$child"
    descendants "$child"
  done
}

# Waits up to $1 seconds for the page processes given after it to end, and
# prints those still running then.
pages_left() {
  local seconds=$1 left p
  shift
  for _ in $(seq $((seconds * 10))); do
    left=()
    for p in "$@"; do
      is_page_process "$p" && left+=("$p")
    done
    ((${#left[@]} == 0)) && return
    sleep 0.1
  done
  echo "${left[*]}"
}
