#!/usr/bin/env bash
# Smoke test through tmux: the program in an 80x25 pane, keys sent as tmux sends them, the
# pane captured. Usage: tmux_smoke.sh PROGRAM
set -euo pipefail

program=${1:?usage: tmux_smoke.sh PROGRAM}
command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }

socket="rt-smoke-$$"
conf=$(mktemp)
trap 'tmux -L "$socket" kill-server 2> /dev/null || true; rm -f "$conf"' EXIT
# No status line, so the pane is the whole 80x25 window; a short Esc wait like a terminal's.
printf 'set -g status off\nset -sg escape-time 10\n' > "$conf"

tmux -L "$socket" -f "$conf" new-session -d -x 80 -y 25 "$program; echo \"exit status \$?\"; sleep 30"

# Waits until the pane's row $1 (1-based) reads $2 exactly, up to 20 seconds (generous: a
# loaded machine is slow).
wait_row() {
  local row=$1 want=$2 got=""
  for _ in $(seq 400); do
    got=$(tmux -L "$socket" capture-pane -p -S $((row - 1)) -E $((row - 1)) | sed 's/ *$//')
    [[ "$got" == "$want" ]] && return 0
    sleep 0.05
  done
  echo "row $row: wanted '$want', got '$got'" >&2
  tmux -L "$socket" capture-pane -p >&2
  exit 1
}

prompt="What would you like to do today Master ?"
wait_row 24 "$prompt"
wait_row 2 "------------ Vorelkin -v2.0---------------"
wait_row 15 "                  1  practise individual Colours."

# Editing keys as tmux encodes them for the pane.
tmux -L "$socket" send-keys "abc" Home "X" End BSpace
wait_row 24 "$prompt Xb"
tmux -L "$socket" send-keys Escape
wait_row 24 "$prompt"

# A refused line scrolls the menu.
tmux -L "$socket" send-keys "c,r" Enter
wait_row 23 "Redo from start"
wait_row 21 "$prompt c,r"

# The colour drill's count prompt, then the break.
tmux -L "$socket" send-keys "c" Enter
wait_row 11 "How many colours shall we do ?"
tmux -L "$socket" send-keys "12" C-c
wait_row 11 "How many colours shall we do ? 12*Break*"
wait_row 12 "Hit any key to return to system"
# Keys typed during the short pause before the wait are discarded: press until it ends.
for _ in $(seq 200); do
  tmux -L "$socket" send-keys "x"
  sleep 0.1
  tmux -L "$socket" capture-pane -p | grep -q "exit status" && break
done
wait_row 13 "exit status 0"
echo "tmux smoke test passed"
