#!/usr/bin/env bash
# Benchmark of brevoxil.exe: minimises every PLA of the benchmark set with and without -pos,
# checks every result with the independent checker, and prints per file the inputs, outputs,
# product terms, literals, seconds and the reference figure, with a second line of how each
# result was found (runstats), then the totals.
#
#   bench/run.sh [PLA_DIR]       (environment: BUILD_DIR, REFERENCE)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
pla_dir=${1:-$root/../shared/bench/pla}
reference=${REFERENCE:-$pla_dir/../REFERENCE.md}
build=${BUILD_DIR:-$root/build-bench}

if [ ! -x "$build/bin/brevoxil.exe" ] || [ ! -x "$build/bin/placheck" ] || [ -n "${REBUILD-1}" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
    cmake --build "$build" -j4 --target brevoxil placheck runstats >/dev/null || exit 1
fi
minimiser=$build/bin/brevoxil.exe
checker=$build/bin/placheck
# Older builds have no runstats; their lines go without statistics.
stats_tool=$build/bin/runstats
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

# Processor seconds (user + system) of one run, so that what other programs do on a shared
# machine does not count; the program's messages go to $work/err.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" 2>"$work/err"; } 2>"$work/time"
    awk '{printf "%.2f", $1 + $2}' "$work/time"
}

header() {
    printf '%-10s %4s %4s | %6s %6s %7s | %6s %6s %7s | %5s %7s %s\n' \
        file in out terms lits sec pos.t pos.l pos.sec ref vs.ref check
}
total_time=0; failures=0; slow=0; max_time=0; max_small=0; small_name=""
ref_sum=0; got_sum=0; over3=""; proven=0; runs=0; bounded=0; gap_sum=0
tot_t=0; tot_l=0; tot_pt=0; tot_pl=0
# Minimises every PLA of a directory both ways, checks it and prints a line per file; adds
# to the totals above.
run_set() {
for f in "$1"/*.pla; do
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
        secs=$(cpu_seconds "$minimiser" -o "$out" "${opt[@]}" "$f")
        total_time=$(awk -v a="$total_time" -v b="$secs" 'BEGIN{print a+b}')
        max_time=$(awk -v a="$max_time" -v b="$secs" 'BEGIN{print (b>a)?b:a}')
        if awk -v b="$secs" 'BEGIN{exit !(b>5)}'; then slow=$((slow+1)); fi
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
        if [ -x "$stats_tool" ]; then
            stats[$mode]=$("$stats_tool" "${opt[@]}" "$f" 2>/dev/null || echo "-")
            runs=$((runs+1))
            [[ ${stats[$mode]} == *", proven;"* ]] && proven=$((proven+1))
            # How far the result may be from the fewest terms.
            bound=$(grep -oE 'lower bound [0-9]+$' <<<"${stats[$mode]}" | awk '{print $3}')
            if [ -n "$bound" ] && [ "$terms" != - ]; then
                gap=$((terms - bound))
                if [[ ${stats[$mode]} == *", proven;"* ]] || [ "$gap" -le 0 ]; then
                    stats[$mode]="${stats[$mode]} (proven minimal)"
                else
                    stats[$mode]="${stats[$mode]} (within $gap of it)"
                    bounded=$((bounded+1)); gap_sum=$((gap_sum + gap))
                fi
            fi
        fi
    done
    r=${ref[$name]:-}
    vs=""
    if [ -n "$r" ] && [ "${row[0]}" != - ]; then
        ref_sum=$((ref_sum + r)); got_sum=$((got_sum + row[0]))
        vs=$(awk -v g="${row[0]}" -v r="$r" 'BEGIN{printf "%+.1f%%", 100*(g-r)/r}')
        if awk -v g="${row[0]}" -v r="$r" 'BEGIN{exit !(g>1.03*r)}'; then over3="$over3 $name"; fi
    fi
    [ "${row[0]}" != - ] && tot_t=$((tot_t + row[0])) && tot_l=$((tot_l + row[1]))
    [ "${row[3]}" != - ] && tot_pt=$((tot_pt + row[3])) && tot_pl=$((tot_pl + row[4]))
    printf '%-10s %4s %4s | %6s %6s %7s | %6s %6s %7s | %5s %7s %s\n' \
        "$name" "$ni" "$no" "${row[0]}" "${row[1]}" "${row[2]}" "${row[3]}" "${row[4]}" "${row[5]}" \
        "${r:--}" "${vs:--}" "$status"
    [ -x "$stats_tool" ] && printf '%10s %s | -pos: %s\n' "" "${stats[plain]}" "${stats[pos]}"
done
}
declare -A stats

if [ -z "${STRESS_ONLY-}" ]; then
    header
    run_set "$pla_dir"
fi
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
        secs=$(cpu_seconds "$minimiser" -o "$work/syn.out" "${opt[@]}" "$f")
        verdict=$("$checker" "${opt[@]}" "$f" "$work/syn.out" 2>&1)
        [[ $verdict == OK* ]] || { failures=$((failures+1)); verdict="FAIL $verdict $(head -c 100 "$work/err")"; }
        line="$line $mode ${secs} s ($verdict)"
    done
    echo "$line"
done

# The generated stress set: functions of 16 to 24 inputs with large don't-care sets, and
# cyclic ones (symmetric and random fully stated tables); fixed seeds, so every run minimises
# the same files. Its totals are kept apart from the shared set's.
stress_cubes() { # seed inputs outputs rows: on rows with few '-', every third a wide don't care
    awk -v seed="$1" -v n="$2" -v m="$3" -v rows="$4" 'BEGIN {
        srand(seed); print ".i " n; print ".o " m; print ".type fd"
        for (r = 0; r < rows; r++) {
            dc = r % 3 == 2; d = dc ? 1 - 5 / n : 0.2
            s = ""; o = ""
            for (i = 0; i < n; i++) { x = rand(); s = s (x < d ? "-" : (x < d + (1 - d) / 2 ? "0" : "1")) }
            for (j = 0; j < m; j++) o = o (dc ? (rand() < 0.5 ? "-" : "~") : (rand() < 0.3 ? "1" : "0"))
            print s " " o
        }
        print ".e" }'
}
stress_points() { # seed inputs outputs points: on and off minterms of a modular function
    awk -v seed="$1" -v n="$2" -v m="$3" -v rows="$4" 'BEGIN {
        srand(seed); print ".i " n; print ".o " m; print ".type fr"
        for (i = 0; i < n; i++) for (j = 0; j < m; j++) w[i, j] = int(rand() * 7)
        for (r = 0; r < rows; r++) {
            s = ""; for (i = 0; i < n; i++) { b[i] = rand() < 0.5 ? 0 : 1; s = s b[i] }
            o = ""
            for (j = 0; j < m; j++) {
                h = 0; for (i = 0; i < n; i++) h += b[i] * w[i, j]
                o = o ((h % 7) < 3 ? "1" : "0")
            }
            print s " " o
        }
        print ".e" }'
}
stress_table() { # seed inputs outputs: every row stated, outputs 1, 0 or -
    awk -v seed="$1" -v n="$2" -v m="$3" 'BEGIN {
        srand(seed); print ".i " n; print ".o " m; print ".type fd"
        for (x = 0; x < 2 ^ n; x++) {
            s = ""; for (i = n - 1; i >= 0; i--) s = s (int(x / 2 ^ i) % 2)
            o = ""; for (j = 0; j < m; j++) { y = rand(); o = o (y < 0.4 ? "1" : (y < 0.8 ? "0" : "-")) }
            print s " " o
        }
        print ".e" }'
}
stress_symmetric() { # inputs low high: 1 where low <= ones <= high
    awk -v n="$1" -v lo="$2" -v hi="$3" 'BEGIN {
        print ".i " n; print ".o 1"; print ".type fr"
        for (x = 0; x < 2 ^ n; x++) {
            s = ""; k = 0
            for (i = n - 1; i >= 0; i--) { b = int(x / 2 ^ i) % 2; k += b; s = s b }
            print s " " ((k >= lo && k <= hi) ? "1" : "0")
        }
        print ".e" }'
}
stress_sparse() { # seed inputs outputs rows lo hi: on set under 1 %, off about 10 %, dc the rest
    # Off rows: cubes of lo to hi literals, each off in a quarter of the outputs, as many as
    # make about 10 % of every output's space off. On rows: cubes of up to 3 free inputs, on
    # in the outputs (about 15 %) whose off rows they do not meet. Type fr: all else is free.
    awk -v seed="$1" -v n="$2" -v m="$3" -v onRows="$4" -v lo="$5" -v hi="$6" 'BEGIN {
        srand(seed); print ".i " n; print ".o " m; print ".type fr"
        q = 0.25; cov = 0; for (L = lo; L <= hi; L++) cov += 2 ^ -L / (hi - lo + 1)
        offRows = int(0.105 / (q * cov) + 0.5)
        for (r = 0; r < offRows; r++) {
            L = lo + int(rand() * (hi - lo + 1))
            for (i = 0; i < n; i++) c[i] = "-"
            for (k = 0; k < L; k++) { do v = int(rand() * n); while (c[v] != "-"); c[v] = rand() < 0.5 ? "0" : "1" }
            s = ""; for (i = 0; i < n; i++) s = s c[i]
            o = ""; for (j = 0; j < m; j++) o = o (rand() < q ? "0" : "-")
            offIn[r] = s; offOut[r] = o
            print s " " o
        }
        for (r = 0; r < onRows; r++) {
            d = int(rand() * 4)
            for (i = 0; i < n; i++) c[i] = rand() < 0.5 ? "0" : "1"
            for (k = 0; k < d; k++) c[int(rand() * n)] = "-"
            s = ""; for (i = 0; i < n; i++) s = s c[i]
            o = ""; any = 0
            for (j = 0; j < m; j++) {
                on = rand() < 0.15
                if (on) for (t = 0; t < offRows && on; t++) {
                    if (substr(offOut[t], j + 1, 1) != "0") continue
                    meet = 1
                    for (i = 1; i <= n && meet; i++) {
                        a = substr(s, i, 1); b = substr(offIn[t], i, 1)
                        if (a != "-" && b != "-" && a != b) meet = 0
                    }
                    if (meet) on = 0
                }
                o = o (on ? "1" : "-"); any += on
            }
            if (any) print s " " o
        }
        print ".e" }'
}
# Wide functions whose off set is out of reach: planted covers of random cubes, each cube
# split into 2^split rows over inputs it leaves free, so that a cover of `cubes` terms exists.
planted() { # seed inputs outputs cubes literals split
    awk -v seed="$1" -v n="$2" -v m="$3" -v cubes="$4" -v L="$5" -v sp="$6" 'BEGIN {
        srand(seed); print ".i " n; print ".o " m; print ".type fd"; print ".p " cubes * 2 ^ sp
        for (r = 0; r < cubes; r++) {
            for (i = 0; i < n; i++) c[i] = "-"
            for (k = 0; k < L; k++) { do v = int(rand() * n); while (c[v] != "-"); c[v] = rand() < 0.5 ? "0" : "1" }
            for (k = 0; k < sp; k++) { do v = int(rand() * n); while (c[v] != "-"); c[v] = "x"; at[k] = v }
            o = ""; any = 0
            for (j = 0; j < m; j++) { b = rand() < 0.3; o = o (b ? "1" : "0"); any += b }
            if (!any) { j = int(rand() * m); o = substr(o, 1, j) "1" substr(o, j + 2) }
            for (x = 0; x < 2 ^ sp; x++) {
                for (k = 0; k < sp; k++) c[at[k]] = int(x / 2 ^ k) % 2
                s = ""; for (i = 0; i < n; i++) s = s c[i]
                print s " " o
            }
        }
        print ".e" }'
}
adder() { # bits: the sum of two numbers, as the minterms where some output is 1
    awk -v n="$1" 'BEGIN {
        print ".i " 2 * n; print ".o " n + 1; print ".type f"
        for (a = 0; a < 2 ^ n; a++) for (b = 0; b < 2 ^ n; b++) {
            if (a + b == 0) continue
            s = ""; for (i = n - 1; i >= 0; i--) s = s (int(a / 2 ^ i) % 2)
            for (i = n - 1; i >= 0; i--) s = s (int(b / 2 ^ i) % 2)
            o = ""; t = a + b; for (i = n; i >= 0; i--) o = o (int(t / 2 ^ i) % 2)
            print s " " o
        }
        print ".e" }'
}
stress=$work/stress
mkdir -p "$stress"
stress_cubes 11 16 16 300 >"$stress/dc16.pla"
stress_cubes 12 20 10 300 >"$stress/dc20.pla"
stress_cubes 13 24 8 300 >"$stress/dc24.pla"
stress_points 15 16 12 400 >"$stress/pt16.pla"
stress_points 16 20 8 300 >"$stress/pt20.pla"
stress_points 17 24 6 200 >"$stress/pt24.pla"
stress_symmetric 11 4 7 >"$stress/sym11.pla"
stress_sparse 21 16 40 500 5 7 >"$stress/sp16.pla"
stress_sparse 22 18 30 500 5 7 >"$stress/sp18.pla"
stress_sparse 23 20 20 500 5 7 >"$stress/sp20.pla"
stress_sparse 24 16 40 500 6 9 >"$stress/sq16.pla"
stress_sparse 25 18 30 500 6 9 >"$stress/sq18.pla"
stress_sparse 26 20 20 500 6 9 >"$stress/sq20.pla"
stress_table 18 10 8 >"$stress/rnd10.pla"
stress_table 19 11 4 >"$stress/rnd11.pla"
shared_totals=("$tot_t" "$tot_l" "$tot_pt" "$tot_pl" "$total_time" "$slow" "$max_time" "$max_small" \
    "$small_name" "$ref_sum" "$got_sum" "$over3")
tot_t=0; tot_l=0; tot_pt=0; tot_pl=0; total_time=0; slow=0; max_time=0; ref_sum=0; got_sum=0; over3=""
# The best covers known of the large don't-care functions (without -pos), from long runs of
# bench/LongRun.cpp (pools of primes in many orders, every covering row built, repeated
# while they improve), or from the normal run, with its own literal orders or others, where
# it found a smaller one; they stand in the ref column.
ref[sp16]=161; ref[sp18]=158; ref[sp20]=137; ref[sq16]=213; ref[sq18]=218; ref[sq20]=199
echo
echo "generated stress set (ref: best cover known):"
header
run_set "$stress"
echo "stress set totals: terms $tot_t, literals $tot_l; with -pos: terms $tot_pt," \
    "literals $tot_pl; all runs: $(awk -v a="$total_time" 'BEGIN{printf "%.1f", a}') s;" \
    "runs over 5 s: $slow; slowest run: $max_time s"
echo "large don't-care functions: terms $got_sum against the best known $ref_sum" \
    "(ratio $(awk -v g=$got_sum -v r=$ref_sum 'BEGIN{printf "%.4f", g/r}'));" \
    "more than 3% above it:${over3:- none}"
# The wide set: results without -pos (their complements are the off sets out of reach),
# each checked and held against its planted size (the adder: a known two-level cover of 1499
# terms); then fully stated random functions of 15 and 16 inputs given as minterms.
wide=$work/wide
mkdir -p "$wide"
declare -A planted_size
wide_case() { # name seed inputs outputs cubes literals split
    planted "$2" "$3" "$4" "$5" "$6" "$7" >"$wide/$1.pla"; planted_size[$1]=$5
}
wide_case w25 51 25 10 100 6 3
wide_case w28 55 28 16 250 6 2
wide_case w30 31 30 10 100 6 3
wide_case w32 52 32 20 150 7 3
wide_case w36 53 36 30 200 8 3
wide_case w40 54 40 40 250 8 3
wide_case w40b 56 40 10 125 10 4
adder 8 >"$wide/add8.pla"; planted_size[add8]=1499
stress_table 42 15 8 >"$wide/rnd15.pla"
stress_table 41 16 8 >"$wide/rnd16.pla"
echo
echo "wide set (planted: the size of a cover known to exist; target: at most it, under 10 s):"
printf '%-10s %4s %4s %6s | %6s %6s %7s | %7s %s\n' file in out rows terms lits sec planted check
wide_fail=0; wide_slow=0; wide_time=0
for f in "$wide"/*.pla; do
    name=$(basename "$f" .pla)
    ni=$(grep -m1 -E '^\s*\.i\s' "$f" | awk '{print $2}')
    no=$(grep -m1 -E '^\s*\.o\s' "$f" | awk '{print $2}')
    rows=$(grep -c -E '^\s*[-01]' "$f")
    secs=$(cpu_seconds "$minimiser" -o "$work/wide.out" "$f")
    wide_time=$(awk -v a="$wide_time" -v b="$secs" 'BEGIN{print a+b}')
    verdict=$("$checker" "$f" "$work/wide.out" 2>&1)
    p=${planted_size[$name]:-}
    if [[ $verdict == OK* ]]; then
        read -r _ terms lits <<<"$verdict"
        status=ok
        if [ -n "$p" ] && [ "$terms" -gt "$p" ]; then status="over planted"; wide_fail=$((wide_fail+1)); fi
    else
        terms=-; lits=-; status="FAIL($verdict $(head -c 100 "$work/err"))"
        failures=$((failures+1)); wide_fail=$((wide_fail+1))
    fi
    if [ -n "$p" ] && awk -v b="$secs" 'BEGIN{exit !(b>=10)}'; then wide_slow=$((wide_slow+1)); fi
    note=$(head -c 160 "$work/err" | tr '\n' ' ')
    printf '%-10s %4s %4s %6s | %6s %6s %7s | %7s %s%s\n' "$name" "$ni" "$no" "$rows" "$terms" \
        "$lits" "$secs" "${p:--}" "$status" "${note:+ ($note)}"
done
echo "wide set: above the planted size or failed: $wide_fail; planted runs of 10 s or more:" \
    "$wide_slow; all runs: $(awk -v a="$wide_time" 'BEGIN{printf "%.1f", a}') s"
tot_t=${shared_totals[0]}; tot_l=${shared_totals[1]}; tot_pt=${shared_totals[2]}
tot_pl=${shared_totals[3]}; total_time=${shared_totals[4]}; slow=${shared_totals[5]}
max_time=${shared_totals[6]}; max_small=${shared_totals[7]}; small_name=${shared_totals[8]}
ref_sum=${shared_totals[9]}; got_sum=${shared_totals[10]}; over3=${shared_totals[11]}

echo
echo "totals: terms $tot_t, literals $tot_l; with -pos: terms $tot_pt, literals $tot_pl"
if [ "$ref_sum" -gt 0 ]; then
    echo "files with a reference figure: terms $got_sum against $ref_sum" \
        "(ratio $(awk -v g=$got_sum -v r=$ref_sum 'BEGIN{printf "%.4f", g/r}'), target <= 0.995)"
fi
echo "files more than 3% above their figure:${over3:- none}"
[ -x "$stats_tool" ] && echo "results whose term count is proven minimal (all sets): $proven of $runs runs;" \
    "above a lower bound from all primes: $bounded runs, by $gap_sum terms in all"
echo "failed checks (all sets): $failures; shared set: runs over 5 s: $slow; slowest run: ${max_time} s;" \
    "all runs: $(awk -v a="$total_time" 'BEGIN{printf "%.1f", a}') s (target < 60 s)"
echo "within 40 inputs, 40 outputs and 2000 rows: slowest run ${max_small} s ($small_name;" \
    "target < 1 s)"
[ "$failures" -eq 0 ]
