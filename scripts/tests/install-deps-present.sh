#!/usr/bin/env bash
# scripts/install-deps on a machine that has everything: it must call no package manager. Every package
# manager (and sudo) on the path is a stub that records the call and fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/stubs"
for tool in apt-get apt aptitude apt-cache dpkg sudo npm pip pip3; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$tool" "$work" > "$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done
# The Flash player's web build is already in its cache folder.
ruffle_version=$(tr -d '[:space:]' < "$top/player/RUFFLE_VERSION")
mkdir -p "$work/deps/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle"
touch "$work/deps/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle/ruffle.js"

status=0
PATH="$work/stubs:$PATH" SUITE_DEPS_DIR="$work/deps" "$top/scripts/install-deps" > "$work/out" 2>&1 || status=$?
if [ -s "$work/called" ]; then
  echo "install-deps called a package manager with everything present:"
  cat "$work/called"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "install-deps failed ($status):"
  cat "$work/out"
  exit 1
fi
echo "no package manager called"
