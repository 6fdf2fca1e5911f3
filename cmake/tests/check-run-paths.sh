#!/usr/bin/env bash
# Every program and shared library of the build tree, and of an install made from it into a temporary
# prefix, has only absolute or $ORIGIN-based run-path entries: an empty or relative entry makes the
# dynamic loader look in the folder a program is started from, so a library dropped there is loaded
# into it.
# Usage: check-run-paths.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Asked to end (the test ran out of time), it ends at once, its install with it.
trap 'exit 143' TERM INT

# The programs and shared objects under a folder (files that can be run, and shared objects); readelf
# takes the ELF ones among them.
elf_files() {
  find "$1" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) ! -path '*/CMakeFiles/*' ! -path '*/test-home/*' \
    ! -path '*/test-output/*' -size +1k
}

failures=0
checked=0
check_tree() {
  local where=$1
  while IFS= read -r f; do
    local dyn
    dyn=$(readelf -d "$f" 2>/dev/null) || continue
    checked=$((checked + 1))
    while IFS= read -r paths; do
      local entries entry
      # Each entry ended by ':' (so that a trailing ':', an empty entry, is read as one).
      mapfile -t -d ':' entries < <(printf '%s:' "$paths")
      for entry in "${entries[@]}"; do
        case "$entry" in
          /*|'$ORIGIN'|'$ORIGIN/'*|'${ORIGIN}'|'${ORIGIN}/'*) ;;
          *) echo "FAIL $where: $f has the run-path entry '${entry}' in [$paths]"; failures=$((failures + 1)) ;;
        esac
      done
    done < <(printf '%s\n' "$dyn" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  done < <(elf_files "$2")
}

check_tree "build" "$build"
built=$checked
if [ "$built" -lt 5 ]; then
  echo "FAIL: only $built programs and libraries found in $build (is it built?)"
  exit 1
fi

if cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1; then
  checked=0
  check_tree "install" "$work/prefix"
  echo "checked $built files of the build and $checked of the install"
  [ "$checked" -gt 0 ] || { echo "FAIL: the install holds no program"; failures=$((failures + 1)); }
else
  echo "FAIL: cmake --install into $work/prefix did not go through:"
  tail -n 30 "$work/install.log"
  failures=$((failures + 1))
fi
exit "$failures"
