#!/usr/bin/env bash
# Runs the desktop entry's "Vevedo with trend and recording" action as a desktop runs it (GLib
# parses the Exec line and starts it), with a stand-in for vevedo on PATH that notes its
# arguments, and checks where the recording goes: into the documents folder the desktop names,
# or ~/Documents where none is named, in a file named by the date; the folder is made.
# Usage: desktop_action_test.sh DESKTOP_FILE
set -euo pipefail
entry=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$work/bin"

action_exec=$(sed -n '/^\[Desktop Action trend-record\]/,/^\[/s/^Exec=//p' "$entry")
[[ -n "$action_exec" ]] || { echo "no trend-record action in $entry" >&2; exit 1; }
printf '[Desktop Entry]\nType=Application\nName=Action\nExec=%s\n' "$action_exec" \
  >"$work/action.desktop"
cat >"$work/bin/vevedo" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$work/args.tmp" && mv "$work/args.tmp" "$work/args"
STUB
chmod +x "$work/bin/vevedo"

check() {  # the documents folder the recording must go to
  rm -f "$work/args"
  local before after got expected
  before=$(date +%F)
  PATH="$work/bin:$PATH" gio launch "$work/action.desktop"
  for ((i = 0; i < 600; i++)); do  # up to 30 s on a busy machine
    [[ -f "$work/args" ]] && break
    sleep 0.05
  done
  after=$(date +%F)
  got=$(cat "$work/args" 2>/dev/null || echo "(vevedo was not started)")
  # Either day will do when the launch straddles midnight.
  [[ "$got" == *"vevedo-$before-"* ]] || before=$after
  expected=$(printf '%s\n' --trend --record "$1/vevedo-$before-")
  if [[ "$got" != "$expected"[0-9][0-9][0-9][0-9][0-9][0-9].csv || ! -d "$1" ]]; then
    printf 'expected vevedo to be started with\n%s<HHMMSS>.csv\nbut got\n%s\n' "$expected" "$got" >&2
    exit 1
  fi
}

check "$HOME/Documents"
# A documents folder with a blank in its name, as user-dirs.dirs names it.
echo 'XDG_DOCUMENTS_DIR="$HOME/My Papers"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
check "$HOME/My Papers"
echo "the action starts vevedo recording into the documents folder"
