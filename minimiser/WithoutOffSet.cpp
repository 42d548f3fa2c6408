/*
 * Raises the cubes of an on cover as far as they stay inside the on and don't-care set, with no
 * off cover, and merges cubes that differ in one input. CareRaise::inside cofactors the care cubes
 * that meet a cube by that cube, one output at a time, and asks tautology whether they cover it.
 * raise calls inside once per input literal and once per missing output, and every test charges
 * the one Effort that minimiseWithoutOff shares across all of its cubes. mergeByOutput splits a
 * cover by output, merges each part with mergeDistanceOne and joins the results.
 */
#include "minimiser/WithoutOffSet.h"

#include "minimiser/LoopSteps.h"
#include "minimiser/PartSets.h"
#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace minimiser {

// Scratch state reused by every inside and raise call. sets finds the care cubes meeting a cube,
// meeting receives their indices, cofactor is the cover handed to tautology, and trial holds one
// whole cube.
struct CareRaise::Index {
    Index(const CubeSpace& s, const Cover& care) : sets(s, care) {}
    PartSets sets;
    std::vector<int> meeting;
    InputCover cofactor;
    std::vector<Word> trial;
};

CareRaise::CareRaise(const CubeSpace& s, const Cover& care, Effort& effort,
                     std::int64_t tautologyEffort)
    : s(s), care(care), effort(effort), tautologyEffort(tautologyEffort),
      index(std::make_unique<Index>(s, care)) {
    // Sized once here so that raise can copy a whole cube into trial without reallocating.
    index->trial.resize(s.words);
}

CareRaise::~CareRaise() = default;

bool CareRaise::inside(const Word* c) {
    // Once the shared effort is spent, every test answers false, so raise leaves all further
    // literals and outputs as they are.
    if (effort.exhausted()) {
        return false;
    }
    // Only the cubes of care that meet c can hold its points; the part sets find them at a
    // word per 64 cubes and literal.
    index->sets.meeting(c, index->meeting);
    // One unit per call, plus one for every kTestsPerUnit blocks of the part sets.
    effort.used += 1 + index->sets.blocks() / kTestsPerUnit;
    InputCover& g = index->cofactor;
    g.n = s.inWords;
    // Each output of c is tested on its own. Under output j, the points of c must be covered by
    // the care cubes that hold j.
    for (int w = 0; w < s.outWords; ++w) {
        for (Word m = c[s.inWords + w]; m; m &= m - 1) {
            const int j = w * 64 + std::countr_zero(m);
            g.data.clear();
            for (int k : index->meeting) {
                const Word* d = care[k];
                if (!testOutput(d + s.inWords, j)) {
                    continue;
                }
                for (int x = 0; x < s.inWords; ++x) {
                    // d | ~c raises in d every input bit that c lacks, so the cofactor is the
                    // whole space exactly where d covers c's points. For example, a variable of c
                    // with bits 01 and of d with bits 01 gives 01 | 10 = 11.
                    g.data.push_back(d[x] | ~c[x]);
                }
            }
            // No care cube holds output j at these inputs, so c has points outside care.
            if (g.data.empty()) {
                return false;
            }
            Effort local;
            // The tautology gets at most tautologyEffort, and never more than the shared effort
            // has left. With nothing left, the shared effort is marked spent so that later calls
            // stop at once.
            local.limit = std::min(tautologyEffort, effort.limit - effort.used);
            if (local.limit <= 0) {
                effort.used = effort.limit + 1;
                return false;
            }
            // A tautology that runs out answers false, so c then counts as not inside.
            const bool covered = tautology(g, local);
            effort.used += local.used;
            if (!covered) {
                return false;
            }
        }
    }
    return true;
}

void CareRaise::raise(Word* c) {
    Word* trial = index->trial.data();
    // The cube raised at v is the cube and its mirror across v; the cube is inside already,
    // so only the mirror is tested.
    for (int v = 0; v < s.inputs; ++v) {
        // Values other than 1 and 2 are not raised. 3 - value flips 1 to 2 and 2 to 1, so the
        // trial is the mirror, and its union with c has 3 at v. Each test sees the cube as already
        // widened, so early raises can block later ones.
        const int value = getVar(c, v);
        if (value != 1 && value != 2) {
            continue;
        }
        std::copy(c, c + s.words, trial);
        setVar(trial, v, 3 - value);
        if (inside(trial)) {
            setVar(c, v, 3);
        }
    }
    for (int j = 0; j < s.outputs; ++j) {
        if (testOutput(c + s.inWords, j)) {
            continue;
        }
        // c's own outputs are already inside, so the trial is c's inputs with only the missing
        // output j.
        std::copy(c, c + s.inWords, trial);
        std::fill(trial + s.inWords, trial + s.words, 0);
        setOutput(trial + s.inWords, j);
        if (inside(trial)) {
            setOutput(c + s.inWords, j);
        }
    }
}

namespace {

// A cube held by pointer, compared and hashed by its words. The words it points to must outlive
// the map that holds it.
struct CubeKey {
    const Word* c;
    int words;
    bool operator==(const CubeKey& o) const { return equal(c, o.c, words); }
};

struct CubeKeyHash {
    std::size_t operator()(const CubeKey& k) const {
        // A multiply-xor hash over whole words, with a shift folded in after each word so that
        // high bits reach the low ones.
        std::size_t h = 1469598103934665603ULL;
        for (int w = 0; w < k.words; ++w) {
            h = (h ^ k.c[w]) * 1099511628211ULL;
            h ^= h >> 29;
        }
        return h;
    }
};

} // namespace

void mergeDistanceOne(const CubeSpace& s, Cover& f) {
    bool changed = true;
    // Rounds repeat while one changes something, at most s.inputs + 1 of them. Merges made in one
    // variable feed the keys of the later variables in the same round.
    for (int round = 0; changed && round <= s.inputs; ++round) {
        changed = false;
        std::vector<char> dropped(f.size(), 0);
        std::vector<Word> keys;
        for (int v = 0; v < s.inputs; ++v) {
            // Per cube holding a literal at v, the cube with v raised: two equal ones whose
            // values at v differ merge into it.
            keys.assign(static_cast<std::size_t>(f.size()) * s.words, 0);
            std::unordered_map<CubeKey, int, CubeKeyHash> first;
            first.reserve(f.size());
            for (int i = 0; i < f.size(); ++i) {
                const int value = getVar(f[i], v);
                if (dropped[i] || (value != 1 && value != 2)) {
                    continue;
                }
                Word* key = keys.data() + static_cast<std::size_t>(i) * s.words;
                std::copy(f[i], f[i] + s.words, key);
                setVar(key, v, 3);
                // The first cube with a key stays in the map. A later one with the other value at
                // v merges into it: the earlier cube gets v raised, the later one is dropped, and
                // the entry is erased so that a third such cube starts a new pair.
                auto [at, fresh] = first.try_emplace(CubeKey{key, s.words}, i);
                if (fresh) {
                    continue;
                }
                const int other = at->second;
                if (getVar(f[other], v) == value) {
                    continue; // a copy: removeContained drops it
                }
                setVar(f[other], v, 3);
                dropped[i] = 1;
                first.erase(at);
                changed = true;
            }
        }
        Cover kept(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (!dropped[i]) {
                kept.add(f[i]);
            }
        }
        f = std::move(kept);
    }
    // Copies, and cubes now contained in merged ones, go here.
    removeContained(s, f);
}

Cover mergeByOutput(const CubeSpace& s, const Cover& f, std::int64_t giveUpAt) {
    std::int64_t points = 0; // cubes given one output each
    for (int i = 0; i < f.size(); ++i) {
        // One point per output bit of each cube, which equals the cubes of all the per-output
        // covers together.
        points += bitCount(f[i] + s.inWords, s.outWords);
    }
    std::int64_t pointsDone = 0;
    std::vector<std::pair<std::vector<Word>, int>> parts; // input part, output
    for (int j = 0; j < s.outputs; ++j) {
        const auto done = static_cast<std::int64_t>(parts.size());
        // For example, with 1000 points, if outputs holding 300 of them gave 200 cubes, the
        // estimate is 200·1000/300 ≈ 667. With giveUpAt 600 the call returns an empty cover.
        if (pointsDone > 0 && 4 * pointsDone >= points &&
            static_cast<double>(done) * points / pointsDone >= static_cast<double>(giveUpAt)) {
            return Cover(s.words);
        }
        // g holds the cubes of output j, each with j as its only output.
        Cover g(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (testOutput(f[i] + s.inWords, j)) {
                Word* c = g.add();
                std::copy(f[i], f[i] + s.inWords, c);
                std::fill(c + s.inWords, c + s.words, 0);
                setOutput(c + s.inWords, j);
            }
        }
        pointsDone += g.size();
        mergeDistanceOne(s, g);
        for (int i = 0; i < g.size(); ++i) {
            parts.emplace_back(std::vector<Word>(g[i], g[i] + s.inWords), j);
        }
    }
    return coverOfParts(s, parts);
}

Cover minimiseWithoutOff(const Problem& p, const LoopParams& params, ShortStop& stop) {
    const CubeSpace& s = p.space;
    Cover f = p.on;
    removeContained(s, f);
    // care is on plus dc, the set that every raised cube must stay inside.
    Cover care = f;
    for (int i = 0; i < p.dc.size(); ++i) {
        care.add(p.dc[i]);
    }
    Effort effort;
    effort.limit = params.effortLimit;
    CareRaise raiser(s, care, effort, params.tautologyEffort);
    // The cubes of fewest literals first: they are the likeliest to swallow others.
    const std::vector<int> order = fewestLiteralsFirst(s, f);
    const std::unique_ptr<PartSets> sets = partSetsIfLong(s, f);
    std::vector<char> covered(f.size(), 0);
    Cover result(s.words);
    std::vector<Word> c(s.words);
    std::int64_t raised = 0;
    bool stopped = false;
    for (int i : order) {
        // Cubes already contained in an earlier raised cube add nothing.
        if (covered[i]) {
            continue;
        }
        covered[i] = 1;
        // After the effort runs out, the remaining cubes are copied unchanged. The stop is
        // recorded once, with the count of cubes handled so far.
        if (effort.exhausted()) {
            if (!stopped) {
                stop = ShortStop{"raising the cubes inside the on and don't-care set", raised,
                                 f.size()};
                stopped = true;
            }
            result.add(f[i]);
            continue;
        }
        std::copy(f[i], f[i] + s.words, c.begin());
        raiser.raise(c.data());
        ++raised;
        // raised also counts the cubes that markContained reports as contained in c.
        raised += markContained(s, f, sets.get(), c.data(), covered);
        result.add(c.data());
    }
    // Cubes left as they were may still merge with each other or with raised ones.
    if (stopped) {
        mergeDistanceOne(s, result);
    } else {
        removeContained(s, result);
    }
    // The irredundant pass needs no off cover: it tests cubes against the others and the
    // don't-cares.
    Problem noDc;
    // When dc meets on, the irredundant pass is given on alone, with empty dc and off covers;
    // otherwise it is given p itself.
    if (p.dcMeetsOn) {
        noDc.space = s;
        noDc.on = p.on;
        noDc.dc = Cover(s.words);
        noDc.off = Cover(s.words);
    }
    LoopContext ctx(p.dcMeetsOn ? noDc : p, params);
    Irredundant irredundant(ctx);
    irredundant.run(result);
    // The irredundant pass is recorded as the short stop only when no earlier step stopped.
    if (ctx.effort.exhausted() && !stop.happened()) {
        stop = ShortStop{"the irredundant cover", 0, 0};
    }
    return result;
}

} // namespace minimiser
