#!/usr/bin/env bash
# `cmake --install` with a scheduler folder that the autostart script cannot carry stops before it
# installs anything, with a message that names the folder; the prefix stays as it was (not even made).
# Usage: install-refuses-folder.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
for folder in '$HOME/Lobby "A"' 'C:\Signage' 'back`tick`' $'two\nlines' ''; do
  prefix="$work/prefix"
  status=0
  SUITE_SCHEDULER_FOLDER="$folder" cmake --install "$build" --prefix "$prefix" > "$work/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL [$folder]: the install went through"; failures=$((failures + 1))
  elif [ -e "$prefix" ]; then
    echo "FAIL [$folder]: the install stopped after it had begun:"; find "$prefix" | head; failures=$((failures + 1))
  elif ! tr -s " \n" "  " < "$work/out" | grep -q "Nothing was installed"; then
    echo "FAIL [$folder]: no reason given:"; cat "$work/out"; failures=$((failures + 1))
  else
    echo "ok   [$folder]"
  fi
  rm -rf "$prefix"
done
exit "$failures"
