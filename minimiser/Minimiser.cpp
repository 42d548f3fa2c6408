#include "minimiser/Minimiser.h"

#include "minimiser/Exact.h"
#include "minimiser/HeuristicLoop.h"
#include "minimiser/PartSets.h"
#include "minimiser/PoolRounds.h"
#include "minimiser/UnateRecursion.h"
#include "minimiser/WithoutOffSet.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace minimiser {

Cost coverCost(const CubeSpace& s, const Cover& f) {
    Cost c;
    c.terms = f.size();
    for (int i = 0; i < f.size(); ++i) {
        c.literals += literalCount(f[i], s.inWords);
        c.outputBits += bitCount(f[i] + s.inWords, s.outWords);
    }
    return c;
}

std::int64_t removeContained(const CubeSpace& s, Cover& f) {
    std::int64_t work = 0;
    // Equal cubes go first, by sorting: covers made of pairwise meets hold many copies, and
    // the pairwise tests below are quadratic in what is left. The first of equal cubes stays,
    // in its place.
    constexpr int kSortFirst = 1024;
    if (f.size() > kSortFirst) {
        std::vector<int> order(f.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::lexicographical_compare(f[a], f[a] + s.words, f[b], f[b] + s.words);
        });
        std::vector<char> copy(order.size(), 0);
        for (std::size_t k = 1; k < order.size(); ++k) {
            copy[order[k]] = equal(f[order[k - 1]], f[order[k]], s.words);
        }
        Cover result(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (!copy[i]) {
                result.add(f[i]);
            }
        }
        work += static_cast<std::int64_t>(order.size()) * std::bit_width(order.size());
        f = std::move(result);
    }
    const int n = f.size();
    // Past this many pairs only the equal cubes have gone.
    constexpr std::int64_t kPairLimit = 200'000'000;
    if (static_cast<std::int64_t>(n) * n > kPairLimit) {
        return work;
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> size(n);
    for (int i = 0; i < n; ++i) {
        size[i] = bitCount(f[i], s.words);
    }
    // Larger cubes first, so a cube need only be tested against those kept before it.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size[a] > size[b]; });
    std::vector<int> kept;
    std::vector<char> keep(n, 0);
    for (int i : order) {
        bool inside = false;
        for (int k : kept) {
            ++work;
            if (contains(f[k], f[i], s.words)) {
                inside = true;
                break;
            }
        }
        if (!inside) {
            kept.push_back(i);
            keep[i] = 1;
        }
    }
    Cover result(s.words);
    for (int i = 0; i < n; ++i) {
        if (keep[i]) {
            result.add(f[i]);
        }
    }
    f = std::move(result);
    return work;
}

namespace {

/// The complement of f built from its blocks, the sets of cubes linked by shared variables.
/// The complement of a sum of blocks with no variable in common is the product of their
/// complements, so its size is the product of theirs (a block of one cube of k literals has
/// a complement of k cubes); it is known before any of the product is built, and one too
/// large for the effort left ends the work at once instead of after the whole effort.
InputCover complementByBlocks(const InputCover& f, Effort& effort, double maxCubes) {
    const int n = f.n;
    const int vars = n * kVarsPerWord;
    effort.used += 1 + f.size();
    for (int i = 0; i < f.size(); ++i) {
        if (literalCount(f[i], n) == 0) {
            return InputCover{n, {}};
        }
    }
    if (f.size() <= 1) {
        return complement(f, effort);
    }
    // Union of the variables of each cube.
    std::vector<int> parent(vars);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int v) {
        while (parent[v] != v) {
            v = parent[v] = parent[parent[v]];
        }
        return v;
    };
    std::vector<int> first(f.size());
    for (int i = 0; i < f.size(); ++i) {
        int at = -1;
        for (int w = 0; w < n; ++w) {
            for (Word lits = ~(f[i][w] & (f[i][w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int v = w * kVarsPerWord + std::countr_zero(lits) / 2;
                if (at < 0) {
                    at = root(v);
                } else if (int r = root(v); r != at) {
                    parent[r] = at;
                }
            }
        }
        first[i] = at;
    }
    std::vector<int> blockOf(vars, -1);
    std::vector<InputCover> blocks;
    for (int i = 0; i < f.size(); ++i) {
        int& b = blockOf[root(first[i])];
        if (b < 0) {
            b = static_cast<int>(blocks.size());
            blocks.push_back(InputCover{n, {}});
        }
        blocks[b].add(f[i]);
    }
    if (blocks.size() == 1) {
        return complement(f, effort);
    }
    // Cubes alone first: their complements cost nothing to count. Then the other blocks,
    // smaller first, so that a product too large shows before the large blocks are done.
    std::vector<int> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return blocks[x].size() < blocks[y].size(); });
    // Merging the two halves of a complement of R cubes costs at least 4 R (see
    // mergeHalves), so a product above a quarter of the effort left is out of reach.
    auto tooLarge = [&](double product) {
        return product > maxCubes || 4 * product > static_cast<double>(effort.limit - effort.used);
    };
    double product = 1;
    for (int b : order) {
        if (blocks[b].size() == 1) {
            product *= literalCount(blocks[b][0], n);
            if (tooLarge(product)) {
                throw EffortExceeded();
            }
        }
    }
    std::vector<InputCover> parts(blocks.size());
    for (int b : order) {
        if (blocks[b].size() == 1) {
            continue;
        }
        parts[b] = complement(blocks[b], effort);
        if (parts[b].size() == 0) {
            return parts[b];
        }
        product *= parts[b].size();
        if (tooLarge(product)) {
            throw EffortExceeded();
        }
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].size() == 1) {
            parts[b] = complement(blocks[b], effort);
        }
    }
    InputCover result = std::move(parts[0]);
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        const InputCover& part = parts[b];
        InputCover next{n, {}};
        next.data.reserve(static_cast<std::size_t>(result.size()) * part.size() * n);
        for (int i = 0; i < result.size(); ++i) {
            for (int k = 0; k < part.size(); ++k) {
                std::size_t at = next.data.size();
                next.add(result[i]);
                for (int w = 0; w < n; ++w) {
                    next.data[at + w] &= part[k][w];
                }
            }
        }
        effort.used += next.size();
        if (effort.exhausted()) {
            throw EffortExceeded();
        }
        result = std::move(next);
    }
    return result;
}

} // namespace

Cover complementCover(const CubeSpace& s, const Cover& a, const Cover& b, std::int64_t effortLimit,
                      std::int64_t maxCubes) {
    Effort effort;
    effort.limit = effortLimit;
    std::vector<std::pair<std::vector<Word>, int>> parts; // input part, output
    // Outputs given by the same cubes (common in tables that state every output in every
    // row) share one complement.
    std::map<std::vector<int>, InputCover> done;
    const int aSize = a.size();
    for (int j = 0; j < s.outputs; ++j) {
        std::vector<int> members;
        for (int i = 0; i < aSize + b.size(); ++i) {
            const Word* c = i < aSize ? a[i] : b[i - aSize];
            if (testOutput(c + s.inWords, j)) {
                members.push_back(i);
            }
        }
        auto found = done.find(members);
        if (found == done.end()) {
            InputCover f;
            f.n = s.inWords;
            for (int i : members) {
                f.add(i < aSize ? a[i] : b[i - aSize]);
            }
            found = done.emplace(std::move(members),
                                 complementByBlocks(f, effort, static_cast<double>(maxCubes)))
                        .first;
        }
        const InputCover& r = found->second;
        if (static_cast<std::int64_t>(parts.size()) + r.size() > maxCubes) {
            throw EffortExceeded();
        }
        for (int i = 0; i < r.size(); ++i) {
            parts.emplace_back(std::vector<Word>(r[i], r[i] + s.inWords), j);
        }
    }
    return coverOfParts(s, parts);
}

Cover coverOfParts(const CubeSpace& s, std::vector<std::pair<std::vector<Word>, int>>& parts) {
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    Cover result(s.words);
    for (std::size_t i = 0; i < parts.size();) {
        Word* c = result.add();
        std::copy(parts[i].first.begin(), parts[i].first.end(), c);
        std::size_t k = i;
        for (; k < parts.size() && parts[k].first == parts[i].first; ++k) {
            setOutput(c + s.inWords, parts[k].second);
        }
        i = k;
    }
    return result;
}

void separateConstantOutputs(const CubeSpace& s, Cover& f) {
    std::vector<Word> constant(s.outWords, 0);
    for (int i = 0; i < f.size(); ++i) {
        if (isUniversal(f[i], s.inWords)) {
            for (int w = 0; w < s.outWords; ++w) {
                constant[w] |= f[i][s.inWords + w];
            }
        }
    }
    if (!anyBits(constant.data(), s.outWords)) {
        return;
    }
    Cover result(s.words);
    bool placed = false;
    for (int i = 0; i < f.size(); ++i) {
        if (isUniversal(f[i], s.inWords)) {
            if (!placed) {
                Word* one = result.add();
                setInputUniversal(s, one);
                std::copy(constant.begin(), constant.end(), one + s.inWords);
                placed = true;
            }
            continue;
        }
        std::vector<Word> c(f[i], f[i] + s.words);
        for (int w = 0; w < s.outWords; ++w) {
            c[s.inWords + w] &= ~constant[w];
        }
        if (anyBits(c.data() + s.inWords, s.outWords)) {
            result.add(c.data());
        }
    }
    f = std::move(result);
}

namespace {

Cover minimiseCover(const Problem& p, const MinimiserParams& params, MinimiserStats& stats) {
    if (p.offUnknown) {
        stats.path = ResultPath::withoutOff;
        return minimiseWithoutOff(p, params.loop, stats.stoppedShort);
    }
    HeuristicLoop loop(p, params.loop);
    Cover heuristic = loop.run(p.on, stats);
    stats.path = ResultPath::loop;
    Cover fromPrimes;
    bool chosen =
        params.usePrimes && coverFromPrimes(p, fromPrimes, heuristic.size(), params.exact, &stats);
    if (chosen && (stats.primePath == ResultPath::tablePrimes ||
                   stats.primePath == ResultPath::allPrimes)) {
        stats.termsLowerBound = stats.primeCoverBound;
    }
    // Where all primes are out of reach, a pool of primes around the heuristic's cubes.
    if (params.usePrimes && !chosen) {
        chosen = coverFromPoolRounds(p, heuristic, fromPrimes, params.pool, params.exact, &stats);
    }
    if (chosen) {
        // A cover of provably fewest terms among all primes has the fewest of any cover, and
        // so does the loop's where it costs no more.
        stats.provenMinimal =
            stats.primeCoverMinimal && (stats.primePath == ResultPath::tablePrimes ||
                                        stats.primePath == ResultPath::allPrimes);
        loop.makeSparse(fromPrimes);
        if (coverCost(p.space, fromPrimes) < coverCost(p.space, heuristic)) {
            // A cover chosen among primes is minimised, however the loop's first one ended.
            stats.stoppedShort = ShortStop{};
            stats.path = stats.primePath;
            return fromPrimes;
        }
    }
    return heuristic;
}

} // namespace

std::string ShortStop::text() const {
    std::string t = step + " stopped at its effort limit";
    if (of > 0) {
        t += " after " + std::to_string(done) + " of " + std::to_string(of) + " cubes";
    }
    return t;
}

const char* pathName(ResultPath path) {
    switch (path) {
    case ResultPath::withoutOff:
        return "without off set";
    case ResultPath::loop:
        return "loop";
    case ResultPath::tablePrimes:
        return "table primes";
    case ResultPath::allPrimes:
        return "all primes";
    case ResultPath::targetPrimes:
        return "target primes";
    case ResultPath::primePool:
        return "prime pool";
    }
    return "?";
}

Cover minimise(const Problem& p, const MinimiserParams& params, MinimiserStats* stats) {
    MinimiserStats local;
    Cover f = minimiseCover(p, params, stats ? *stats : local);
    separateConstantOutputs(p.space, f);
    return f;
}

} // namespace minimiser
