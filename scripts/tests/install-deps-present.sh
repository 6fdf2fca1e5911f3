#!/usr/bin/env bash
# scripts/install-deps on a machine where root has installed everything, with no network: as root and as
# an ordinary user it calls no package manager, no npm and no sudo, and leaves the user's cache folder of
# the suite private (the programs keep their runtime note there and refuse it while others may change it).
# Where a package is missing and the user cannot install it, it stops with one message that says what to
# run as root, still without calling a package manager. Every package manager, npm and sudo on the path is
# a stub that records the call and fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

mkdir -p "$work/stubs"
for tool in apt-get apt aptitude apt-cache dpkg sudo npm npx pip pip3 curl wget; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$tool" "$work" > "$work/stubs/$tool"
done
# A dpkg-query that reports one package (STUB_LACKING) as not installed, when asked to.
printf '#!/bin/sh\n/usr/bin/dpkg-query "$@" | grep -v "^${STUB_LACKING:-^} "\n' > "$work/stubs/dpkg-query"
chmod +x "$work/stubs/"*
# The Flash player's web build is already in its folder.
ruffle_version=$(tr -d '[:space:]' < "$top/render/RUFFLE_VERSION")
mkdir -p "$work/deps/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle"
touch "$work/deps/ruffle-$ruffle_version/node_modules/@ruffle-rs/ruffle/ruffle.js"
chmod -R a+rX "$work/deps"

# An ordinary user: nobody, when the test runs as root; else the one running it.
as_user=()
user_home="$work/home-user"
mkdir -p "$user_home/.cache/signage-suite" "$user_home/tmp" "$user_home/run"
chmod 0700 "$user_home/run"
chmod 0755 "$user_home/.cache/signage-suite" # left open by an earlier run
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$user_home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
  # A tree cloned where nobody else may look (root's own home) cannot be run as another user.
  if ! "${as_user[@]}" test -x "$top/scripts/install-deps"; then
    echo "skip the ordinary user's cases: $top is not reachable by another user (a clone in root's home)"
    check_user=no
  fi
fi

failures=0
# case name, expected status (0 or "fail"), expected text in the output, lacking package, runner...
check() {
  local name=$1 expect=$2 text=$3 lacking=$4
  shift 4
  rm -f "$work/called" "$work/out"
  local status=0
  env -u XDG_CACHE_HOME PATH="$work/stubs:$PATH" SUITE_DEPS_DIR="$work/deps" STUB_LACKING="$lacking" \
    "$@" "$top/scripts/install-deps" > "$work/out" 2>&1 || status=$?
  local calls
  calls=$(grep -v '^sudo -n true$' "$work/called" 2>/dev/null || true)
  if [ -n "$calls" ]; then
    echo "FAIL $name: install-deps called:"; echo "$calls"; failures=$((failures + 1))
  elif [ "$expect" = 0 ] && [ "$status" -ne 0 ]; then
    echo "FAIL $name: install-deps failed ($status):"; cat "$work/out"; failures=$((failures + 1))
  elif [ "$expect" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL $name: install-deps succeeded with a package missing"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF "$text" "$work/out"; then
    echo "FAIL $name: no \"$text\" in:"; cat "$work/out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "everything present, this user" 0 "" "" env HOME="$work/home-self"
# The user's own temporary and runtime folders: the test's own may be its runner's alone.
user_env=(HOME="$user_home" TMPDIR="$user_home/tmp" XDG_RUNTIME_DIR="$user_home/run")
[ "${check_user:-yes}" = no ] && exit $((failures > 0))
check "everything present, an ordinary user" 0 "" "" "${as_user[@]}" env "${user_env[@]}"
mode=$(stat -c %a "$user_home/.cache/signage-suite")
if [ "$mode" != 700 ]; then
  echo "FAIL the user's cache folder is left with mode $mode"; failures=$((failures + 1))
fi
if [ "${#as_user[@]}" -gt 0 ]; then
  check "a package missing, an ordinary user without sudo" fail "Run once as root" zip \
    "${as_user[@]}" env "${user_env[@]}"
  grep -qxF "  zip" "$work/out" || { echo "FAIL the message does not name the missing package"; failures=$((failures + 1)); }
fi
exit $((failures > 0))
