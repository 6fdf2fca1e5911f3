#!/usr/bin/env bash
# ./run and ./run-tests on one tree take turns: while one holds the tree's lock (build/.lock) the other
# says so and waits, building nothing; the manager that ./run starts holds no lock, so tests can run
# beside it. The set-up, the build, the tests and the manager are stubs that record their turn.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'exec 8>&-; rm -rf "$work"' EXIT

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build/bin" "$work/stubs"
cp "$top/run" "$top/run-tests" "$tree/"
for step in scripts/install-deps scripts/build; do
  printf '#!/bin/sh\necho "%s" >> "%s/steps"\n' "$step" "$work" > "$tree/$step"
done
printf '#!/bin/sh\necho ctest >> "%s/steps"\n' "$work" > "$work/stubs/ctest"
# The manager looks whether the tree is free while it runs.
printf '#!/bin/sh\nif flock -n "%s/build/.lock" true; then echo "manager, tree free" >> "%s/steps"; else echo "manager, tree locked" >> "%s/steps"; fi\n' \
  "$tree" "$work" "$work" > "$tree/build/bin/Brivane"
chmod +x "$tree/scripts/"* "$work/stubs/ctest" "$tree/build/bin/Brivane"

# Waits (30 s at most) until the file holds the text.
wait_for() {
  for _ in $(seq 300); do
    grep -qF "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

failures=0
for program in run-tests run; do
  : > "$work/steps"
  exec 8> "$tree/build/.lock"
  flock 8
  PATH="$work/stubs:$PATH" "$tree/$program" > "$work/out" 2>&1 8>&- &
  pid=$!
  if ! wait_for "$work/out" "waiting"; then
    echo "FAIL $program does not say that it waits:"; cat "$work/out"; failures=$((failures + 1))
  fi
  if [ -s "$work/steps" ]; then
    echo "FAIL $program went on while the tree was locked:"; cat "$work/steps"; failures=$((failures + 1))
  fi
  exec 8>&-
  wait "$pid" || { echo "FAIL $program failed:"; cat "$work/out"; failures=$((failures + 1)); }
  expected="scripts/install-deps
scripts/build
ctest"
  [ "$program" = run ] && expected="scripts/install-deps
scripts/build
manager, tree free"
  if [ "$(cat "$work/steps")" != "$expected" ]; then
    echo "FAIL $program took these steps after the lock was freed:"; cat "$work/steps"; failures=$((failures + 1))
  else
    echo "ok   $program waited for the lock"
  fi
done
exit $((failures > 0))
