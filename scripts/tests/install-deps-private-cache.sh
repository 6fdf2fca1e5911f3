#!/usr/bin/env bash
# scripts/install-deps keeps the user's cache folder of the suite private: the programs keep their runtime
# note there and refuse the folder while other users may open it (the scheduler then cannot reach the
# player). A folder left open by an earlier run is closed again; nothing else is needed from the network.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/stubs"
for tool in apt-get apt aptitude sudo npm; do
  printf '#!/bin/sh\nexit 1\n' > "$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done
ruffle_version=$(tr -d '[:space:]' < "$top/render/RUFFLE_VERSION")
cache="$work/home/.cache/signage-suite"
mkdir -p "$cache/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle"
touch "$cache/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle/ruffle.js"
chmod 0755 "$cache"

if ! env -u SUITE_DEPS_DIR -u XDG_CACHE_HOME HOME="$work/home" PATH="$work/stubs:$PATH" \
    "$top/scripts/install-deps" > "$work/out" 2>&1; then
  echo "install-deps failed:"
  cat "$work/out"
  exit 1
fi
mode=$(stat -c %a "$cache")
if [ "$mode" != 700 ]; then
  echo "the cache folder is left with mode $mode"
  exit 1
fi
echo "the cache folder is private"
