#!/usr/bin/env bash
# The build's copying of the data files, in a scratch project around a copy of data/: the first
# build ships every file, a later build keeps what the user changed in the program directory,
# brings back what the user removed and updates what the user left as shipped.
#   data_copy_test.sh REPOSITORY
set -euo pipefail
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cp -r "$1/data" "$work/src/data"
cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(DataCopy NONE)
set(TAVROLO_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
add_subdirectory(data)
CMAKE
data=$work/src/data
bin=$work/build/bin
build() { cmake --build "$work/build" 2>&1; }

failures=0
check() { # name command...
    local name=$1
    shift
    if ! "$@"; then
        printf 'FAIL %s\n' "$name"
        failures=$((failures + 1))
    fi
}

cmake -S "$work/src" -B "$work/build" > /dev/null
build > /dev/null
check "first build: the program files" diff -r -x examples "$data/program" "$bin"
check "first build: the examples" diff -r "$data/examples" "$bin/examples"

printf 'DEBUG = ON\r\n' >> "$bin/TAVROLO.CFG"
cp "$bin/TAVROLO.CFG" "$work/edited.cfg"
printf 'my own version\r\n' > "$bin/examples/incomplete.tbl"
rm "$bin/examples/counter_d.tbl"
printf '<p>new</p>\n' >> "$data/program/start.html"
build > /dev/null
check "second build keeps the edited configuration" cmp -s "$work/edited.cfg" "$bin/TAVROLO.CFG"
check "second build keeps the edited example" grep -q 'my own version' "$bin/examples/incomplete.tbl"
check "a removed example comes back" cmp -s "$data/examples/counter_d.tbl" "$bin/examples/counter_d.tbl"
check "an unchanged document follows the source" cmp -s "$data/program/start.html" "$bin/start.html"

printf '" a newer shipped comment\r\n' >> "$data/program/TAVROLO.CFG"
out=$(build)
check "a newer shipped configuration leaves the edited one" cmp -s "$work/edited.cfg" "$bin/TAVROLO.CFG"
check "the build says it kept it" grep -q "Keeping your changed $bin/TAVROLO.CFG" <<< "$out"

[ "$failures" -eq 0 ] && echo "all data copy cases passed"
exit "$failures"
