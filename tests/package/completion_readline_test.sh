#!/bin/bash
# The bash completion in an interactive bash in tmux, Tab pressed as a person would: readline's
# own word breaks and quoting act on what the completion offers.
#
#   completion_readline_test.sh COMPLETION-FILE
set -euo pipefail
. "$(dirname "$0")/lib.sh"
completion=$(realpath "$1")

skip_without tmux
make_work_dir
mkdir -p "$work/disk1" "$work/disk2"
touch "$work/notes.txt"
socket="instmenu-completion-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
# No start-up files and no inputrc, so that readline has its defaults.
tmux_ new-session -d -x 120 -y 20 -c "$work" \
  "env -i HOME='$work' HISTFILE= TERM=xterm PATH='$PATH' INPUTRC=/dev/null PS1='$ ' bash --norc --noprofile"

# Waits until the screen has a line that matches the extended regular expression (tmux leaves
# out the blanks at the ends of lines).
wait_for() {
  local pattern=$1 i
  for ((i = 0; i < 100; i++)); do
    tmux_ capture-pane -p | grep -qE -- "$pattern" && return 0
    sleep 0.05
  done
  fail "the screen never showed /$pattern/:
$(tmux_ capture-pane -p | sed '/^$/d')"
}
# Empties the command line and the screen for the next case.
next_case() {
  tmux_ send-keys C-u C-l
  tmux_ clear-history
  wait_for '^\$ ?$'
}

wait_for '^\$ ?$'
tmux_ send-keys "source '$completion'" Enter
next_case

# --vi, Tab: --video and a space after it.
tmux_ send-keys 'instmenu --vi' Tab
wait_for '^\$ instmenu --video ?$'
tmux_ send-keys X
wait_for '^\$ instmenu --video X$'
next_case

# --video e: Tab completes what the EGA kinds share, more Tabs list them.
tmux_ send-keys 'instmenu --video e' Tab
wait_for '^\$ instmenu --video ega$'
tmux_ send-keys Tab Tab
wait_for '^ega +ega-cga +ega-mono *$'
next_case

# LABEL=DIRECTORY: readline replaces only what follows the =, a directory takes no space.
tmux_ send-keys 'instmenu -A ZOLT1=di' Tab
wait_for '^\$ instmenu -A ZOLT1=disk$'
tmux_ send-keys 1 Tab X
wait_for '^\$ instmenu -A ZOLT1=disk1/X$'
next_case

# @FILE after --keys, without a backslash before the @.
tmux_ send-keys 'instmenu --keys @no' Tab X
wait_for '^\$ instmenu --keys @notes\.txt X$'
echo "ok: Tab completes in an interactive bash"
