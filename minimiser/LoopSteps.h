// The steps of the heuristic loop (expand, irredundant cover, essential primes, reduce) over
// the context they share: the function, the don't-cares as the loop sees them, the off
// cover's part sets, the effort and the covering tests.
#pragma once

#include "minimiser/Minimiser.h"
#include "minimiser/PartSets.h"
#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace minimiser {

class LoopContext {
public:
    LoopContext(const Problem& p, const LoopParams& params);

    int inW() const { return s.inWords; }
    int outW() const { return s.outWords; }

    /// Indices into f of the cubes that meet cube c, except `skip`, and the dc cubes too.
    /// The scan counts as effort: on very large covers it is what the time goes into.
    void gatherNeighbours(const Cover& f, const std::vector<char>* dropped, int skip, const Word* c,
                          std::vector<const Word*>& out);

    /// Calls visit(cube) for every don't-care cube meeting c, in the cover's order. The
    /// don't-care cover changes only where essentials are set aside (the sets are built anew
    /// then), so large ones are looked up by their sets.
    template <class Visit> void forEachDontCareMeeting(const Word* c, Visit visit) {
        if (dc.size() < 256) {
            for (int i = 0; i < dc.size(); ++i) {
                if (meets(dc[i], c)) {
                    visit(dc[i]);
                }
            }
            return;
        }
        if (!dcSets) {
            dcSets = std::make_unique<PartSets>(s, dc);
        }
        dcSets->meeting(c, dcMeeting);
        for (int i : dcMeeting) {
            visit(dc[i]);
        }
    }

    /// Whether cubes d and c share an output and meet in their inputs.
    bool meets(const Word* d, const Word* c) const {
        return outputsMeet(d + inW(), c + inW(), outW()) && inputsIntersect(d, c, inW());
    }

    /// The input parts of `cubes` having output j, cofactored by the input part of c, into g,
    /// whose storage is reused. With `all`, every cube of `cubes` has output j already.
    void outputCofactor(const std::vector<const Word*>& cubes, int j, const Word* c, InputCover& g,
                        bool all = false) const;

    /// Per output of c, the cubes of `cubes` having it, in their order (into byOutput), so
    /// that a cube of many outputs does not scan the whole list once per output.
    void splitByOutput(const Word* c, const std::vector<const Word*>& cubes);

    /// The effort one call may use: its own cap, and never more than the run has left.
    std::int64_t callLimit(std::int64_t cap) const {
        return std::min(cap, effort.limit - effort.used);
    }

    bool tautologyBounded(const InputCover& g);

    /// Whether every point of c (all its outputs) lies in the given cubes.
    bool coveredBy(const Word* c, const std::vector<const Word*>& cubes);

    /// The off cover's part sets, built when first needed.
    const PartSets& offParts();

    /// The don't-cares back to the problem's, after the essential primes come back.
    void restoreDontCares();

    /// To be called after cubes were added to `dc`: its part sets are built anew.
    void dontCaresChanged() { dcSets.reset(); }

    const CubeSpace& s;
    const Cover& problemDc;
    const Cover& off;
    const LoopParams params;
    Effort effort;
    Cover dc; // the problem's don't-cares, and while the loop runs its essential primes
    // Whether expand still raises cubes against the off cover's sets once the effort is
    // spent, and how many it raised so.
    bool raiseWhenSpent = false;
    std::int64_t cheapRaises = 0;
    std::int64_t unraised = 0; // cubes that expand left as they were, for want of effort
    std::vector<std::vector<const Word*>> byOutput; // of splitByOutput
    InputCover cofactorScratch;

private:
    std::unique_ptr<PartSets> offSets; // built when expand first needs it
    std::unique_ptr<PartSets> dcSets;  // built when a large dc cover is first scanned
    std::vector<int> dcMeeting;
};

/// Raises each cube to a prime, towards the other cubes it can swallow.
class Expand {
public:
    explicit Expand(LoopContext& ctx) : ctx(ctx) {}

    void run(Cover& f);

    /// Raises cube `raise` (a copy of cand[self]) to a prime that is disjoint from the off
    /// cover, preferring raises that cover other cubes of cand not yet covered.
    void cube(Word* raise, const Cover& cand, std::vector<char>& covered, int self);

private:
    /// As above, with the part sets of cand where it is long, and the number of its cubes
    /// uncovered but self; returns how many cubes it newly covered.
    int cube(Word* raise, const Cover& cand, const PartSets* candSets, std::vector<char>& covered,
             int self, int openCount);

    LoopContext& ctx;
    std::vector<int> apart; // per off cube, reused from cube to cube
};

/// Drops cubes that the others and the don't-cares cover.
class Irredundant {
public:
    explicit Irredundant(LoopContext& ctx) : ctx(ctx) {}

    /// `candidates`, when given, is set per cube kept to whether it may be an essential prime:
    /// one that the rest of the input cover did not cover is, where the cubes are primes.
    void run(Cover& f, std::vector<char>* candidates = nullptr);

private:
    bool coverRedundant(const Cover& f, const std::vector<char>& essential,
                        const std::vector<int>& order, std::vector<char>& keep);
    bool splitRows(const InputCover& cubes, const std::vector<int>& ids,
                   std::set<std::vector<int>>& rows, std::int64_t& nodes, std::int64_t limit);

    LoopContext& ctx;
};

/// Sets the essential primes aside as don't-cares.
class Essentials {
public:
    explicit Essentials(LoopContext& ctx) : ctx(ctx) {}

    /// Moves the essential primes of the prime cover f into `essentials` and the don't-cares.
    /// Without effort left nothing more moves: every cube still in f is kept.
    void setAside(Cover& f, Cover& essentials, const std::vector<char>* candidates = nullptr);

private:
    bool isEssential(const Cover& f, int i, Cover& consensus, std::vector<const Word*>& ptrs);

    LoopContext& ctx;
};

/// Shrinks each cube to the smallest cube holding what the others leave uncovered.
class Reduce {
public:
    explicit Reduce(LoopContext& ctx) : ctx(ctx) {}

    void run(Cover& f);

    /// Shrinks c to the smallest cube holding its points not covered by `near`; false when
    /// nothing is left.
    bool cube(Word* c, const std::vector<const Word*>& near);

private:
    LoopContext& ctx;
};

} // namespace minimiser
