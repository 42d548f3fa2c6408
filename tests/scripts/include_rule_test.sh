#!/usr/bin/env bash
# The folders' dependency rule, checked on the includes of the product code: pipeline and convert
# use only host and handover (they meet through files, never through each other's code), host and
# handover know no tool, and the separate programs link nothing of the rest.
#   include_rule_test.sh REPOSITORY
set -uo pipefail
cd "$1" || exit 1

# folder: the folders whose headers it may include
rules='host: host
handover: handover host
pipeline: pipeline handover host
convert: convert handover host
gui: gui pipeline convert handover host
postproc: postproc
minimiser: minimiser
import: import
bench: bench minimiser'

folders=$(cut -d: -f1 <<<"$rules" | tr '\n' ' ')
# shellcheck disable=SC2086
grep -rHE --include='*.cpp' --include='*.h' '^\s*#\s*include "[^/"]+/' $folders |
    awk -v rules="$rules" -v known="$folders data" '
        BEGIN {
            n = split(rules, lines, "\n")
            for (i = 1; i <= n; ++i) {
                split(lines[i], parts, ": ")
                allowed[parts[1]] = " " parts[2] " "
            }
            split(known, k, " ")
            for (i in k) isFolder[k[i]] = 1
        }
        {
            file = $0; sub(/:.*/, "", file)
            folder = file; sub(/\/.*/, "", folder)
            used = $0; sub(/^[^"]*"/, "", used); sub(/\/.*/, "", used)
            if (isFolder[used] && index(allowed[folder], " " used " ") == 0) {
                line = $0; sub(/^[^:]*:/, "", line)
                printf "FAIL %s uses %s/: %s: %s\n", folder, used, file, line
                ++failures
            }
        }
        END {
            if (failures) exit 1
            print "dependency rule kept"
        }'
