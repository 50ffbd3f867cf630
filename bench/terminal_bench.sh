#!/usr/bin/env bash
# Figures of the terminal front end, from a release build, in tmux:
#   - idle: the installer sitting at its welcome prompt for IDLE_SECONDS, beside `dialog --menu`
#     in the same tmux server and the same seconds: wake-ups a minute (voluntary context
#     switches, from /proc/PID/status) and CPU ticks (budget: at most 2 wake-ups a minute and
#     0 ticks, as dialog),
#   - the bytes sent to the terminal for screen_demo's first full frame, and for one keystroke
#     that changes a few cells (budget: the changed cells, not the screen),
#   - start-up: from the start of the process to its first complete screen in the pane, the
#     installer's welcome screen beside `dialog --msgbox`, the median of ROUNDS alternating
#     starts each (budget: at most 1.2 x dialog).
# Usage: bench/terminal_bench.sh [IDLE_SECONDS [ROUNDS]]   (default 30 5)
set -euo pipefail
cd "$(dirname "$0")/.."

idle_seconds=${1:-30}
rounds=${2:-5}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target screen_demo instmenu >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
demo="$PWD/$build/tests/screen_demo"
instmenu="$PWD/$build/src/host/instmenu"
command -v dialog >/dev/null || { echo "dialog is not installed (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
socket="instmenu-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The installer runs on a copy of the sample, never on the repository's own files.
cp -r examples/sample "$work/sample"
mkdir -p "$work/disk1" "$work/c" "$work/c2"
printf 'set -g status off\n' >"$work/tmux.conf"
tmux_() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }

# Waits until pane $1 shows $2 (at most 10 s).
wait_for() {
  for _ in $(seq 1000); do
    tmux_ capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.01
  done
  echo "timed out waiting for: $2" >&2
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

# Drawing: the pane starts screen_demo only once its output is being recorded.
tmux_ new-session -d -s demo -x 100 -y 30 \
  "read go; TERM=tmux-256color LC_ALL=C.UTF-8 exec '$demo' -A ZOLT1='$work/disk1' -C '$work/c'; sleep 600"
tmux_ pipe-pane -o -t demo "cat >>'$work/output'"
tmux_ send-keys -t demo Enter
wait_for demo "Press keys; Esc ends."
wait_quiet "$work/output"
first_frame=$(stat -c %s "$work/output")
tmux_ send-keys -t demo x
wait_for demo "Key 1: 120"
wait_quiet "$work/output"
keystroke=$(( $(stat -c %s "$work/output") - first_frame ))
tmux_ send-keys -t demo Escape

# Idle: the installer at its welcome prompt and dialog's menu, side by side.
s="$work/sample"
tmux_ new-session -d -s inst -x 100 -y 30 \
  "echo \$\$ >'$work/inst.pid'; TERM=tmux-256color LC_ALL=C.UTF-8 exec '$instmenu' -A ZOLT1='$s/disk1' ZOLT2='$s/disk2' ZOLT3='$s/disk3' -C '$work/c2'"
tmux_ new-session -d -s dialog -x 100 -y 30 \
  "echo \$\$ >'$work/dialog.pid'; TERM=tmux-256color LC_ALL=C.UTF-8 exec dialog --menu 'Choose a task' 12 40 4 1 Copy 2 Pointing 3 Display 4 Return; sleep 600"
wait_for inst "Welcome to the ZOLT Installation"
wait_for dialog "Choose a task"
inst=$(cat "$work/inst.pid")
dial=$(cat "$work/dialog.pid")
# Both have drawn and settled before the count starts.
sleep 1

switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
inst_switches=$(switches "$inst") inst_ticks=$(ticks "$inst")
dial_switches=$(switches "$dial") dial_ticks=$(ticks "$dial")
start=$(date +%s.%N)
sleep "$idle_seconds"
end=$(date +%s.%N)
inst_switches=$(( $(switches "$inst") - inst_switches )) inst_ticks=$(( $(ticks "$inst") - inst_ticks ))
dial_switches=$(( $(switches "$dial") - dial_switches )) dial_ticks=$(( $(ticks "$dial") - dial_ticks ))
tmux_ send-keys -t inst Escape

report() {
  awk -v who="$1" -v w="$2" -v t="$3" -v s="$start" -v e="$end" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%-22s %6.1f wake-ups a minute, %d CPU ticks (%.2f %% of a core) over %.1f s\n", who ":", w * 60 / (e - s), t, 100 * t / hz / (e - s), e - s }'
}
# Start-up: each start in a fresh pane, timed until its screen's last line is up.
first_screen() {
  local name=$1 text=$2 command=$3 start end
  tmux_ new-session -d -s "$name" -x 100 -y 30 "read go; $command; sleep 600"
  start=$(date +%s%N)
  tmux_ send-keys -t "$name" Enter
  until tmux_ capture-pane -p -t "$name" | grep -qF -- "$text"; do :; done
  end=$(date +%s%N)
  tmux_ kill-session -t "$name"
  echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
inst_starts=() dial_starts=()
for i in $(seq "$rounds"); do
  rm -rf "$work/c3"; mkdir -p "$work/c3"
  inst_starts+=("$(first_screen "i$i" "Welcome to the ZOLT Installation" \
    "TERM=tmux-256color LC_ALL=C.UTF-8 '$instmenu' -A ZOLT1='$s/disk1' ZOLT2='$s/disk2' ZOLT3='$s/disk3' -C '$work/c3'")")
  dial_starts+=("$(first_screen "d$i" "Started." \
    "TERM=tmux-256color LC_ALL=C.UTF-8 dialog --msgbox Started. 6 30")")
done
inst_start=$(printf '%s\n' "${inst_starts[@]}" | median)
dial_start=$(printf '%s\n' "${dial_starts[@]}" | median)

report "instmenu idle" "$inst_switches" "$inst_ticks"
report "dialog --menu idle" "$dial_switches" "$dial_ticks"
echo "budget:                at most 2 wake-ups a minute and 0 ticks"
echo "first frame:           $first_frame bytes (screen_demo)"
echo "one keystroke:         $keystroke bytes (about 30 cells change)"
awk -v i="$inst_start" -v d="$dial_start" 'BEGIN {
  printf "first screen:          %.1f ms, dialog --msgbox %.1f ms: %.2f x (budget 1.2)\n", i / 1000, d / 1000, i / d }'
