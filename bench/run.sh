#!/usr/bin/env bash
# Benchmark of brevoxil.exe: minimises every PLA of the benchmark set with and without -pos,
# checks every result with the independent checker, and prints per file the inputs, outputs,
# product terms, literals, seconds and the reference figure, then the totals.
#
#   bench/run.sh [PLA_DIR]       (environment: BUILD_DIR, REFERENCE)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
pla_dir=${1:-$root/../shared/bench/pla}
reference=${REFERENCE:-$pla_dir/../REFERENCE.md}
build=${BUILD_DIR:-$root/build-bench}

if [ ! -x "$build/bin/brevoxil.exe" ] || [ ! -x "$build/bin/placheck" ] || [ -n "${REBUILD-1}" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
    cmake --build "$build" -j8 --target brevoxil placheck >/dev/null || exit 1
fi
minimiser=$build/bin/brevoxil.exe
checker=$build/bin/placheck
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name -> reference product terms (empty when the table gives none)
declare -A ref
if [ -f "$reference" ]; then
    while IFS='|' read -r _ name _ _ figure _; do
        name=$(echo "$name" | tr -d ' ')
        num=$(echo "$figure" | grep -oE '^ *[0-9]+' | tr -d ' ')
        [ -n "$name" ] && ref[$name]=$num
    done < <(grep -E '^\| [A-Za-z0-9_]+ +\|' "$reference")
fi

now() { date +%s.%N; }

printf '%-10s %4s %4s | %6s %6s %7s | %6s %6s %7s | %5s %7s %s\n' \
    file in out terms lits sec pos.t pos.l pos.sec ref vs.ref check
total_time=0; failures=0; slow=0; max_time=0; max_small=0; small_name=""
ref_sum=0; got_sum=0; over10=""
tot_t=0; tot_l=0; tot_pt=0; tot_pl=0
for f in "$pla_dir"/*.pla; do
    name=$(basename "$f" .pla)
    ni=$(grep -m1 -E '^\s*\.i\s' "$f" | awk '{print $2}')
    no=$(grep -m1 -E '^\s*\.o\s' "$f" | awk '{print $2}')
    rows=$(grep -c -E '^\s*[-01]' "$f")
    # Tables of the size the expander writes: at most 40 inputs, 40 outputs, 2000 rows.
    small=0; [ "$ni" -le 40 ] && [ "$no" -le 40 ] && [ "$rows" -le 2000 ] && small=1
    row=()
    status=ok
    for mode in plain pos; do
        opt=(); [ $mode = pos ] && opt=(-pos)
        out=$work/$name.$mode
        t0=$(now)
        "$minimiser" -o "$out" "${opt[@]}" "$f" 2>"$work/err"
        t1=$(now)
        secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.2f", b-a}')
        total_time=$(awk -v a="$total_time" -v b="$secs" 'BEGIN{print a+b}')
        max_time=$(awk -v a="$max_time" -v b="$secs" 'BEGIN{print (b>a)?b:a}')
        if awk -v b="$secs" 'BEGIN{exit !(b>10)}'; then slow=$((slow+1)); fi
        if [ $small = 1 ] && awk -v a="$max_small" -v b="$secs" 'BEGIN{exit !(b>a)}'; then
            max_small=$secs; small_name="$name${opt[*]:+ ${opt[*]}}"
        fi
        verdict=$("$checker" "${opt[@]}" "$f" "$out" 2>&1)
        if [[ $verdict == OK* ]]; then
            read -r _ terms lits <<<"$verdict"
        else
            terms=-; lits=-; status="FAIL($mode: $verdict $(head -c 100 "$work/err"))"
            failures=$((failures+1))
        fi
        row+=("$terms" "$lits" "$secs")
    done
    r=${ref[$name]:-}
    vs=""
    if [ -n "$r" ] && [ "${row[0]}" != - ]; then
        ref_sum=$((ref_sum + r)); got_sum=$((got_sum + row[0]))
        vs=$(awk -v g="${row[0]}" -v r="$r" 'BEGIN{printf "%+.1f%%", 100*(g-r)/r}')
        if awk -v g="${row[0]}" -v r="$r" 'BEGIN{exit !(g>1.10*r)}'; then over10="$over10 $name"; fi
    fi
    [ "${row[0]}" != - ] && tot_t=$((tot_t + row[0])) && tot_l=$((tot_l + row[1]))
    [ "${row[3]}" != - ] && tot_pt=$((tot_pt + row[3])) && tot_pl=$((tot_pl + row[4]))
    printf '%-10s %4s %4s | %6s %6s %7s | %6s %6s %7s | %5s %7s %s\n' \
        "$name" "$ni" "$no" "${row[0]}" "${row[1]}" "${row[2]}" "${row[3]}" "${row[4]}" "${row[5]}" \
        "${r:--}" "${vs:--}" "$status"
done
# Tables as the expander writes them at its limits: 40 inputs, 40 outputs, 2000 rows, type
# fdr with on, off, don't-care and unstated outputs; random rows from a fixed seed.
synthetic() { # seed, share of '-' in the input part
    awk -v seed="$1" -v dash="$2" 'BEGIN {
        srand(seed); print ".i 40"; print ".o 40"; print ".type fdr"; print ".p 2000"
        for (r = 0; r < 2000; r++) {
            s = ""; o = ""
            for (i = 0; i < 40; i++) { x = rand(); s = s (x < dash ? "-" : (x < dash + (1 - dash) / 2 ? "0" : "1")) }
            for (j = 0; j < 40; j++) { x = rand(); o = o (x < 0.3 ? "1" : (x < 0.5 ? "0" : (x < 0.6 ? "-" : "~"))) }
            print s " " o
        }
        print ".e" }'
}
echo
for table in "7 0.0" "8 0.1"; do
    read -r seed dash <<<"$table"
    f=$work/synthetic-$seed.pla
    synthetic "$seed" "$dash" >"$f"
    line="synthetic 40x40x2000 (seed $seed, inputs '-' $dash):"
    for mode in plain pos; do
        opt=(); [ $mode = pos ] && opt=(-pos)
        t0=$(now)
        "$minimiser" -o "$work/syn.out" "${opt[@]}" "$f" 2>"$work/err"
        t1=$(now)
        secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.2f", b-a}')
        verdict=$("$checker" "${opt[@]}" "$f" "$work/syn.out" 2>&1)
        [[ $verdict == OK* ]] || { failures=$((failures+1)); verdict="FAIL $verdict $(head -c 100 "$work/err")"; }
        line="$line $mode ${secs} s ($verdict)"
    done
    echo "$line"
done

echo
echo "totals: terms $tot_t, literals $tot_l; with -pos: terms $tot_pt, literals $tot_pl"
if [ "$ref_sum" -gt 0 ]; then
    echo "files with a reference figure: terms $got_sum against $ref_sum" \
        "(ratio $(awk -v g=$got_sum -v r=$ref_sum 'BEGIN{printf "%.4f", g/r}'), target <= 1.02)"
fi
echo "files more than 10% above their figure:${over10:- none}"
echo "failed checks: $failures; runs over 10 s: $slow; slowest run: ${max_time} s;" \
    "all runs: $(awk -v a="$total_time" 'BEGIN{printf "%.1f", a}') s (target < 300 s)"
echo "within 40 inputs, 40 outputs and 2000 rows: slowest run ${max_small} s ($small_name;" \
    "target < 2 s)"
[ "$failures" -eq 0 ]
