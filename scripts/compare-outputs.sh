#!/usr/bin/env bash
# Runs a corpus of tables through the output formats and options with the tools of one build and
# keeps every run's files and console listing, so that two builds can be compared file by file:
#
#   scripts/compare-outputs.sh /path/to/old/build/bin /tmp/out-old [MORE.tbl ...]
#   scripts/compare-outputs.sh build/bin /tmp/out-new [MORE.tbl ...]
#   diff -r /tmp/out-old /tmp/out-new && echo identical
#
# The corpus: the example tables, the benchmark PLA files beside the repository turned into tables
# (PLA_DIR, default ../shared/bench/pla; at most PLA_MAX_ROWS rows, default 300, within the table
# limits), and the tables named on the command line. State tables run with every flip-flop type.
# The date and time in the results are masked, since they change from run to run; nothing else is.
# Runs go JOBS at a time (default 24: most of a run is the tools' pauses, not work). PLA_DIR=none
# leaves the PLA files out, for a quick first look (the whole corpus takes about ten minutes).
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
repo="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "$1" && pwd)"
out="$2"
shift 2
plaDir="${PLA_DIR:-$repo/../shared/bench/pla}"
plaMaxRows="${PLA_MAX_ROWS:-300}"
jobs="${JOBS:-24}"

[[ -x "$bin/toolrun" ]] || { echo "no toolrun in $bin" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out/.tables"
out="$(cd "$out" && pwd)"

# A PLA file as a table: '1' on, '-' or '2' don't care, anything else no statement, so the
# completeness check asks for the rest and the answer "0" gives the PLA's off set.
plaToTable() {
    awk -v name="$2" -v maxRows="$plaMaxRows" '
        /^\.i / { ni = $2 } /^\.o / { no = $2 }
        /^[01-]/ && NF >= 2 { ins[++n] = $1; outs[n] = $2 }
        END {
            if (ni < 1 || ni > 40 || no < 1 || no > 40 || n < 1 || n > maxRows) exit 1
            print "TABLE " name
            line = "INPUT"; for (i = 0; i < ni; ++i) line = line " I" i; print line
            line = "OUTPUT"; for (i = 0; i < no; ++i) line = line " O" i; print line
            for (r = 1; r <= n; ++r) {
                o = outs[r]; gsub(/[^1\-2]/, ".", o); gsub(/2/, "-", o)
                print ins[r] " | " o
            }
            print "END"
        }' "$1" > "$3"
}

isStateTable() { grep -q '^[[:space:]]*STATES' "$1"; }

# One job a line: directory name, answer, then the tool's command line.
jobList="$out/.jobs"
: > "$jobList"
addJobs() { # table path, kind (state|comb|pla)
    local table="$1" kind="$2" base flipFlops answers formats
    base="$(basename "$table" .tbl)"
    if [[ $kind == state ]]; then flipFlops="D T JK SR"; else flipFlops="D"; fi
    if [[ $kind == pla ]]; then
        formats=". /E /FGENERICS"
    else
        formats=". /E /A /FGENERICS /FSCANGEN /DGENERICS /DSCANGEN"
    fi
    local ff fmt s o p extra answer line
    for ff in $flipFlops; do
        for fmt in $formats; do
            [[ $fmt == . ]] && fmt=""
            if [[ $kind == pla ]]; then answers="0"
            elif [[ -z $fmt || $fmt == /E ]]; then answers="- 0 1"
            else answers="-"; fi
            local extras=("")
            [[ $kind == state ]] && extras+=("/M")
            [[ $kind == state && ( $fmt == /A || $fmt == /F* || $fmt == /D* ) ]] && extras+=("/R")
            [[ $fmt == /F* || $fmt == /D* ]] && extras+=("/I")
            for s in "" /S; do for o in "" /O; do for p in "" /P; do
                for extra in "${extras[@]}"; do
                    # Extras only with the default S/O/P choice, to keep the corpus in reach.
                    [[ -n $extra && -n "$s$o$p" ]] && continue
                    for answer in $answers; do
                        # The command line in the main window's order.
                        line=" $s"
                        [[ $fmt == /E ]] && line+=" /E"
                        line+=" $o"
                        [[ $extra == /M ]] && line+=" /M"
                        [[ $fmt == /A ]] && line+=" /A"
                        line+=" $p"
                        if [[ $fmt == /F* || $fmt == /D* ]]; then
                            line+=" $fmt"
                            [[ $extra == /R ]] && line+=" /R"
                            [[ $extra == /I ]] && line+=" /I"
                        fi
                        [[ $fmt == /A && $extra == /R ]] && line+=" /R"
                        line+=" $base.tbl $ff"
                        line="$(echo $line)"
                        local dir="$base/$(echo "$line" | tr -d '/' | tr ' ' '_')_ans${answer/-/dc}"
                        printf '%s\t%s\t%s\t%s\n' "$dir" "$answer" "$table" "$line" >> "$jobList"
                    done
                done
            done; done; done
        done
    done
}

for t in "$repo"/data/examples/*.tbl "$@"; do
    [[ -f $t ]] || continue
    if isStateTable "$t"; then addJobs "$t" state; else addJobs "$t" comb; fi
done
if [[ -d $plaDir ]]; then
    for p in "$plaDir"/*.pla; do
        name="$(basename "$p" .pla | tr -c 'A-Za-z0-9_\n' '_')"
        if plaToTable "$p" "$name" "$out/.tables/pla_$name.tbl"; then
            addJobs "$out/.tables/pla_$name.tbl" pla
        else
            rm -f "$out/.tables/pla_$name.tbl"
        fi
    done
fi

runJob() { # dir answer table line
    local dir="$out/$1" answer="$2" table="$3" line="$4"
    mkdir -p "$dir"
    cp "$table" "$dir/"
    (cd "$dir" && printf '%s\n%s\n%s\n' "$answer" "$answer" "$answer" \
        | timeout 300 "$bin/toolrun" tavrolo $line > console.txt 2>&1 || echo "EXIT $?" >> console.txt)
    rm -f "$dir/$(basename "$table")"
    find "$dir" -type f -exec sed -i -E \
        's/(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4}; [0-9]{2}:[0-9]{2}/<date>/g' {} +
}
export -f runJob
export out bin
count=$(wc -l < "$jobList")
echo "running $count jobs with $bin" >&2
tr '\n' '\0' < "$jobList" | xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'\t'"' read -r d a t l <<< "$1"; runJob "$d" "$a" "$t" "$l"' _ {}
rm -rf "$out/.tables" "$jobList"
echo "wrote $(find "$out" -type f | wc -l) files to $out" >&2
