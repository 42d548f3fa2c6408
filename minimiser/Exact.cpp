#include "minimiser/Exact.h"

#include "minimiser/Primes.h"
#include "minimiser/covering/Covering.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <set>

namespace minimiser {
namespace {

/// Marks in `table` (one output mask per minterm) the points of every cube of `cover`.
void markPoints(const CubeSpace& s, const Cover& cover, std::vector<Word>& table) {
    for (int i = 0; i < cover.size(); ++i) {
        const Word* c = cover[i];
        Word outs = c[s.inWords];
        unsigned fixedMask = 0, fixedValue = 0;
        std::vector<int> free;
        for (int v = 0; v < s.inputs; ++v) {
            int value = getVar(c, v);
            if (value == 3) {
                free.push_back(v);
            } else {
                fixedMask |= 1u << v;
                if (value == 2) {
                    fixedValue |= 1u << v;
                }
            }
        }
        for (unsigned k = 0; k < (1u << free.size()); ++k) {
            unsigned x = fixedValue;
            for (std::size_t t = 0; t < free.size(); ++t) {
                if ((k >> t) & 1) {
                    x |= 1u << free[t];
                }
            }
            table[x] |= outs;
        }
    }
}

/// Primes and covering rows from a table over every cube of the input space (few inputs,
/// at most 64 outputs): rows are the on points (minterm, output). The table holds output
/// masks of type T, as narrow as the outputs allow: it has 3^inputs entries, and its size is
/// what this step costs.
template <class T>
bool primesFromTableOf(const Problem& p, const ExactParams& params, Cover& primeCubes,
                       std::vector<std::vector<int>>& rows) {
    const CubeSpace& s = p.space;
    const int n = s.inputs;
    const unsigned points = 1u << n;
    std::vector<Word> on(points, 0), care(points, 0), off(points, 0);
    markPoints(s, p.on, on);
    markPoints(s, p.dc, care);
    markPoints(s, p.off, off);
    // The don't-care cover may reach into the off set; the off set wins there. Where it is
    // only part of the don't-care set, whatever is not off may be covered.
    const Word outputs = s.outputs >= 64 ? ~Word{0} : (Word{1} << s.outputs) - 1;
    for (unsigned x = 0; x < points; ++x) {
        care[x] = p.dcPartial ? outputs & ~off[x] : (care[x] | on[x]) & ~off[x];
    }

    // Every cube of the input space, digit v of its index being 0, 1 or 2 ('-') for input v:
    // the outputs it implies (allowed) and the on outputs it meets.
    std::size_t cubes = 1;
    std::vector<std::size_t> pow3(n + 1, 1);
    for (int v = 0; v < n; ++v) {
        pow3[v + 1] = pow3[v] * 3;
    }
    cubes = pow3[n];
    // Every entry is written before it is read, so the table is not cleared first.
    auto allowed = std::make_unique_for_overwrite<T[]>(cubes);
    auto meets = std::make_unique_for_overwrite<T[]>(cubes);
    std::vector<int> digit(n, 0);
    // Along the count: x has the inputs whose digit is 1, dashes those whose digit is 2.
    unsigned x = 0, dashes = 0;
    for (std::size_t index = 0; index < cubes; ++index) {
        const int dash = dashes ? std::countr_zero(dashes) : -1;
        if (dash < 0) {
            allowed[index] = static_cast<T>(care[x]);
            meets[index] = static_cast<T>(on[x]);
        } else {
            std::size_t zero = index - 2 * pow3[dash], one = index - pow3[dash];
            allowed[index] = allowed[zero] & allowed[one];
            meets[index] = meets[zero] | meets[one];
        }
        for (int v = 0; v < n; ++v) {
            const unsigned bit = 1u << v;
            if (++digit[v] == 1) {
                x |= bit;
                break;
            }
            if (digit[v] == 2) {
                x &= ~bit;
                dashes |= bit;
                break;
            }
            digit[v] = 0;
            dashes &= ~bit;
        }
    }

    // Primes: allowed somewhere, useful, and no raise keeps all their outputs.
    std::vector<std::size_t> primes;
    std::fill(digit.begin(), digit.end(), 0);
    for (std::size_t index = 0; index < cubes; ++index) {
        Word outs = allowed[index];
        if (outs && (meets[index] & outs)) {
            bool prime = true;
            for (int v = 0; v < n && prime; ++v) {
                if (digit[v] != 2 && allowed[index + (2 - digit[v]) * pow3[v]] == outs) {
                    prime = false;
                }
            }
            if (prime) {
                primes.push_back(index);
                if (static_cast<int>(primes.size()) > params.maxPrimes) {
                    return false;
                }
            }
        }
        for (int v = 0; v < n; ++v) {
            if (++digit[v] < 3) {
                break;
            }
            digit[v] = 0;
        }
    }

    // Rows: the on points (minterm, output); columns: the primes covering them. The entries
    // are counted first, so that a matrix beyond the bound is refused before it is built and
    // every row is allocated once.
    std::vector<int> rowBase(points + 1, 0);
    for (unsigned x = 0; x < points; ++x) {
        rowBase[x + 1] = rowBase[x] + std::popcount(on[x]);
    }
    auto forEachPoint = [&](std::size_t k, auto&& visit) {
        std::size_t rest = primes[k];
        unsigned freeMask = 0, fixedValue = 0;
        for (int v = 0; v < n; ++v) {
            int d = static_cast<int>(rest % 3);
            rest /= 3;
            if (d == 2) {
                freeMask |= 1u << v;
            } else if (d == 1) {
                fixedValue |= 1u << v;
            }
        }
        // Every subset of the free inputs, the empty one first.
        unsigned sub = 0;
        do {
            visit(fixedValue | sub);
            sub = (sub - freeMask) & freeMask;
        } while (sub != 0);
    };
    std::vector<int> rowSize(rowBase[points], 0);
    std::int64_t entries = 0;
    for (std::size_t k = 0; k < primes.size(); ++k) {
        const Word outs = allowed[primes[k]];
        forEachPoint(k, [&](unsigned x) {
            for (Word hit = on[x] & outs; hit; hit &= hit - 1) {
                int j = std::countr_zero(hit);
                ++rowSize[rowBase[x] + std::popcount(on[x] & ((Word{1} << j) - 1))];
            }
            entries += std::popcount(on[x] & outs);
        });
        if (entries > params.maxEntries) {
            return false;
        }
    }
    rows.assign(rowBase[points], {});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].reserve(rowSize[r]);
    }
    for (std::size_t k = 0; k < primes.size(); ++k) {
        const Word outs = allowed[primes[k]];
        forEachPoint(k, [&](unsigned x) {
            for (Word hit = on[x] & outs; hit; hit &= hit - 1) {
                int j = std::countr_zero(hit);
                rows[rowBase[x] + std::popcount(on[x] & ((Word{1} << j) - 1))].push_back(
                    static_cast<int>(k));
            }
        });
    }

    primeCubes = Cover(s.words);
    for (std::size_t index : primes) {
        Word* c = primeCubes.add();
        setInputUniversal(s, c);
        std::size_t rest = index;
        for (int v = 0; v < n; ++v) {
            int d = static_cast<int>(rest % 3);
            rest /= 3;
            if (d != 2) {
                setVar(c, v, d == 0 ? 1 : 2);
            }
        }
        c[s.inWords] = allowed[index];
    }
    return true;
}

bool primesFromTable(const Problem& p, const ExactParams& params, Cover& primeCubes,
                     std::vector<std::vector<int>>& rows) {
    if (p.space.outputs <= 16) {
        return primesFromTableOf<std::uint16_t>(p, params, primeCubes, rows);
    }
    if (p.space.outputs <= 32) {
        return primesFromTableOf<std::uint32_t>(p, params, primeCubes, rows);
    }
    return primesFromTableOf<Word>(p, params, primeCubes, rows);
}

/// What the implicit path found: nothing within its bounds, the primes alone, or the primes
/// and their covering rows.
enum class Implicit { none, primesOnly, primesAndRows };

/// The primes of on + dc that meet the on set, by recursion, and rows from splitting the on
/// cubes.
Implicit primesImplicit(const Problem& p, const ExactParams& params, MinimiserStats& stats,
                        Cover& primeCubes, std::vector<std::vector<int>>& rows) {
    const CubeSpace& s = p.space;
    // The primes of on + dc are those of the function only where dc is whole. A cheap look
    // before any work: very long covers give more primes and rows than the bounds allow, and
    // finding that out late would cost seconds.
    if (p.dcPartial || p.on.size() + p.dc.size() > params.maxImplicitCubes) {
        return Implicit::none;
    }
    Cover f = p.on;
    for (int i = 0; i < p.dc.size(); ++i) {
        f.add(p.dc[i]);
    }
    Effort effort;
    effort.limit = params.maxPrimeEffort;
    stats.primePath = ResultPath::allPrimes;
    const bool all = generatePrimes(s, f, p.on, params.maxImplicitPrimes, effort, primeCubes);
    stats.primeEffort += effort.used;
    if (!all) {
        // Too many primes: only those that hold a reduced on cube, which still cover every
        // on point and are far fewer. Most such tries that fail do so at once, so their
        // bound is small.
        stats.primePath = ResultPath::targetPrimes;
        effort.used = 0;
        effort.limit = params.maxTargetPrimeEffort;
        Cover targets = reducedTargets(s, p.on, p.dc, effort);
        const bool held =
            generatePrimesHolding(s, f, targets, params.maxImplicitPrimes, effort, primeCubes);
        stats.primeEffort += effort.used;
        if (!held) {
            return Implicit::none;
        }
        effort.limit = params.maxTargetEffort;
    } else {
        // All primes may take far more effort than their rows need; the rows get the
        // allowance they have on the other path.
        effort.used = 0;
        effort.limit = params.maxTargetEffort;
    }
    const std::int64_t before = effort.used;
    const bool inReach = coveringRows(s, p.on, primeCubes, params.maxEntries, effort, rows);
    stats.rowEffort += effort.used - before;
    return inReach ? Implicit::primesAndRows : Implicit::primesOnly;
}

/// The cost of every implicant as a column of the covering matrix: its literals.
std::vector<int> literalCosts(const CubeSpace& s, const Cover& primes) {
    std::vector<int> cost(primes.size());
    for (int k = 0; k < primes.size(); ++k) {
        cost[k] = literalCount(primes[k], s.inWords);
    }
    return cost;
}

/// The chosen primes as a cover; false when one meets the off cover (a don't-care cover that
/// reached into it made wrong primes; the off cover is the judge).
bool coverOfChosen(const Problem& p, const Cover& primes, const std::vector<int>& chosen,
                   Cover& result) {
    const CubeSpace& s = p.space;
    result = Cover(s.words);
    for (int k : chosen) {
        for (int r = 0; r < p.off.size(); ++r) {
            if (cubesIntersect(s, primes[k], p.off[r])) {
                return false;
            }
        }
        result.add(primes[k]);
    }
    return true;
}

covering::CoveringParams coveringParams(std::int64_t upperBound, const ExactParams& params) {
    covering::CoveringParams c = params.covering;
    c.upperBound = upperBound;
    return c;
}

/// The cheapest cover of the rows found among the given implicants.
bool chooseCover(const Problem& p, const Cover& primes, const std::vector<std::vector<int>>& rows,
                 std::int64_t upperBound, const ExactParams& params, MinimiserStats& stats,
                 Cover& result) {
    std::vector<int> cost = literalCosts(p.space, primes);
    covering::CoverSolution chosen =
        covering::solveCovering(rows, cost, coveringParams(upperBound, params), &stats.covering);
    stats.primeCoverMinimal = chosen.minimum;
    stats.primeCoverBound = stats.covering.forced + stats.covering.lowerBound;
    return coverOfChosen(p, primes, chosen.columns, result);
}

/// Where the rows of every on point are too many: covers are chosen over the rows of one
/// point of each on cube, then again with the rows of the pieces each cover leaves
/// uncovered. A cover chosen by the covering search that leaves pieces uncovered is completed
/// greedily over their rows; the search runs again over all rows met so far, a few times at
/// most, and the smallest complete cover is kept. A cover minimum over some rows that covers
/// the on set is minimum over all of them, and most rows are never needed.
bool chooseCoverGrowingRows(const Problem& p, const Cover& primes, std::int64_t upperBound,
                            const ExactParams& params, MinimiserStats& stats, Cover& result) {
    stats.primeCoverMinimal = false;
    stats.primeCoverBound = 0;
    const CubeSpace& s = p.space;
    std::vector<int> cost = literalCosts(s, primes);
    std::vector<std::vector<int>> rows;
    std::vector<int> chosen, best;
    bool complete = false;
    Effort effort;
    effort.limit = params.maxGrowingRowEffort;
    // Rows of the pieces `chosen` leaves uncovered, and greedy columns for them, until it is
    // complete; false when a point lies in no prime.
    std::set<std::vector<int>> met;
    std::vector<std::vector<int>> fresh;
    auto completeChosen = [&] {
        for (int round = 0; round < params.maxGrowingRounds; ++round) {
            fresh.clear();
            int added =
                addRowsOfUncovered(s, p.on, primes, chosen, params.maxGrowingRows, effort, fresh);
            if (added < 0) {
                return false;
            }
            if (added == 0) {
                return true;
            }
            // Pieces often give the same rows; each is kept once.
            for (std::vector<int>& row : fresh) {
                if (met.insert(row).second) {
                    rows.push_back(std::move(row));
                }
            }
            // Both steps below read every row met so far, and so does every search.
            effort.used += static_cast<std::int64_t>(rows.size()) / kTestsPerUnit + added;
            if (effort.exhausted() || rows.size() > params.maxGrownRows) {
                throw EffortExceeded();
            }
            covering::completeGreedily(rows, cost, chosen);
            covering::dropRedundant(rows, cost, chosen);
        }
        return false;
    };
    try {
        for (int search = 0; search <= params.maxGrowingSearches; ++search) {
            if (search > 0) {
                chosen = covering::solveCovering(rows, cost, coveringParams(upperBound, params),
                                                 &stats.covering)
                             .columns;
                // Rows left out only loosen the bound, so each search's bound holds.
                stats.primeCoverBound = std::max(stats.primeCoverBound,
                                                 stats.covering.forced + stats.covering.lowerBound);
            }
            const std::size_t searched = chosen.size();
            if (!completeChosen()) {
                break;
            }
            // A search's cover that needed nothing more cannot get better by more rows.
            if (!complete || chosen.size() < best.size()) {
                best = chosen;
            }
            complete = true;
            if (search > 0 && chosen.size() == searched) {
                break;
            }
        }
    } catch (const EffortExceeded&) {
    }
    stats.rowEffort += effort.used;
    return complete && coverOfChosen(p, primes, best, result);
}

} // namespace

bool coverFromPrimes(const Problem& p, Cover& result, std::int64_t upperBound,
                     const ExactParams& params, MinimiserStats* stats) {
    MinimiserStats local;
    MinimiserStats& st = stats ? *stats : local;
    const CubeSpace& s = p.space;
    Cover primes;
    std::vector<std::vector<int>> rows;
    bool table = s.inputs <= params.maxInputs && s.outputs <= 64;
    if (table) {
        st.primePath = ResultPath::tablePrimes;
        if (!primesFromTable(p, params, primes, rows)) {
            return false;
        }
    } else {
        switch (primesImplicit(p, params, st, primes, rows)) {
        case Implicit::none:
            return false;
        case Implicit::primesOnly:
            return chooseCoverGrowingRows(p, primes, upperBound, params, st, result);
        case Implicit::primesAndRows:
            break;
        }
    }
    return chooseCover(p, primes, rows, upperBound, params, st, result);
}

bool coverFromImplicants(const Problem& p, const Cover& implicants, Cover& result,
                         std::int64_t upperBound, const ExactParams& params,
                         MinimiserStats* stats) {
    MinimiserStats local;
    MinimiserStats& st = stats ? *stats : local;
    st.primePath = ResultPath::primePool;
    Effort effort;
    effort.limit = params.maxPoolRowEffort;
    std::vector<std::vector<int>> rows;
    const bool inReach = coveringRows(p.space, p.on, implicants, params.maxEntries, effort, rows);
    st.rowEffort += effort.used;
    if (!inReach) {
        return chooseCoverGrowingRows(p, implicants, upperBound, params, st, result);
    }
    return chooseCover(p, implicants, rows, upperBound, params, st, result);
}

bool coverFromImplicantsAsNeeded(const Problem& p, const Cover& implicants, Cover& result,
                                 std::int64_t upperBound, const ExactParams& params,
                                 MinimiserStats* stats) {
    MinimiserStats local;
    MinimiserStats& st = stats ? *stats : local;
    st.primePath = ResultPath::primePool;
    return chooseCoverGrowingRows(p, implicants, upperBound, params, st, result);
}

} // namespace minimiser
