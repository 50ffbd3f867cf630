#!/usr/bin/env bash
# Figures of the terminal front end, from a release build of screen_demo running in tmux:
#   - the CPU share of the program sitting idle at its key prompt for IDLE_SECONDS (budget: 1 %),
#   - the bytes sent to the terminal for the first full frame, and for one keystroke that
#     changes a few cells (budget: the changed cells, not the screen).
# Usage: bench/terminal_bench.sh [IDLE_SECONDS]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

idle_seconds=${1:-10}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target screen_demo >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
demo="$PWD/$build/tests/screen_demo"

work=$(mktemp -d)
socket="instmenu-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/disk1" "$work/c"
printf 'set -g status off\n' >"$work/tmux.conf"
tmux_() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }

# Waits until the pane shows $1 (at most 10 s).
wait_for() {
  for _ in $(seq 1000); do
    tmux_ capture-pane -p -t 0 | grep -qF -- "$1" && return 0
    sleep 0.01
  done
  echo "timed out waiting for: $1" >&2
  exit 1
}

# Waits until the file stops growing: the terminal has received the whole update.
wait_quiet() {
  local last=-1 size
  for _ in $(seq 100); do
    size=$(stat -c %s "$1")
    [ "$size" = "$last" ] && return 0
    last=$size
    sleep 0.05
  done
}

# The pane starts the program only once its output is being recorded.
tmux_ new-session -d -x 100 -y 30 \
  "read go; echo \$\$ >'$work/pid'; TERM=tmux-256color LC_ALL=C.UTF-8 exec '$demo' -A ZOLT1='$work/disk1' -C '$work/c'; sleep 600"
tmux_ pipe-pane -o -t 0 "cat >>'$work/output'"
tmux_ send-keys -t 0 Enter
wait_for "Press keys; Esc ends."
wait_quiet "$work/output"
first_frame=$(stat -c %s "$work/output")

tmux_ send-keys -t 0 x
wait_for "Key 1: 120"
wait_quiet "$work/output"
keystroke=$(( $(stat -c %s "$work/output") - first_frame ))

pid=$(cat "$work/pid")
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$idle_seconds"
after=$(ticks)
end=$(date +%s.%N)
tmux_ send-keys -t 0 Escape

awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "idle CPU share:      %.2f %% of one core over %.1f s (budget 1 %%)\n", 100 * t / hz / (e - s), e - s }'
echo "first frame:         $first_frame bytes"
echo "one keystroke:       $keystroke bytes (about 30 cells change)"
