#!/usr/bin/env bash
# scripts/start.sh in a copy of the repository whose build script and program are stubs: the
# program gets the table the user named, and without a desktop nothing is built or started.
#   start_script_test.sh REPOSITORY
set -euo pipefail
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/repo/build/bin" "$work/from/tables"
cp "$1/scripts/start.sh" "$work/repo/scripts/"
printf '#!/bin/sh\ntouch "%s/built"\n' "$work" > "$work/repo/scripts/build.sh"
# The stand-in program prints the files its parameters name, as it would open them.
printf '#!/bin/sh\nfor p in "$@"; do realpath -- "$p"; done\n' > "$work/repo/build/bin/tavrolo"
chmod +x "$work/repo/scripts/build.sh" "$work/repo/build/bin/tavrolo"
touch "$work/from/tables/x.tbl" "$work/from/tables/my table.tbl"

failures=0
check() { # name expected actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

cd "$work/from"
while IFS='|' read -r name argument expected; do
    rm -f "$work/built"
    out=$(DISPLAY=:0 "$work/repo/scripts/start.sh" "$argument" 2>&1) || true
    check "$name" "$expected" "$out"
    check "$name: built first" yes "$([ -e "$work/built" ] && echo yes || echo no)"
done <<CASES
relative path|tables/x.tbl|$work/from/tables/x.tbl
relative path with ..|../from/tables/x.tbl|$work/from/tables/x.tbl
absolute path|$work/from/tables/x.tbl|$work/from/tables/x.tbl
blank in the name stays one parameter|tables/my table.tbl|$work/from/tables/my table.tbl
CASES

rm -f "$work/built"
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/repo/scripts/start.sh" tables/x.tbl 2>&1) || status=$?
check "no desktop: exit status" 1 "$status"
check "no desktop: message" "Tavrolo needs a desktop: neither DISPLAY (X) nor WAYLAND_DISPLAY (Wayland) is set." "$(printf '%s\n' "$out" | head -n 1)"
check "no desktop: nothing built" no "$([ -e "$work/built" ] && echo yes || echo no)"

out=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0 "$work/repo/scripts/start.sh" tables/x.tbl 2>&1) || true
check "Wayland display" "$work/from/tables/x.tbl" "$out"

[ "$failures" -eq 0 ] && echo "all start script cases passed"
exit "$failures"
