// The minimiser's settings in one tree (the heuristic loop, the exact path over primes, the
// prime pool and the covering solver), and what a run records of itself.
#pragma once

#include "minimiser/covering/Covering.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace minimiser {

/// The heuristic loop of expand, irredundant cover and reduce. Effort is counted in the units
/// of `Effort` (see the charges beside it).
struct LoopParams {
    // The first irredundant prime cover has its own allowance; the improving passes share
    // the next one.
    std::int64_t effortLimit = 100'000'000;
    std::int64_t loopEffortLimit = 25'000'000;
    int maxPasses = 40;
    int shuffledPasses = 5; // passes in other cube orders that may fail in a row
    // Their cube orders come from this seed, so that every run is the same.
    unsigned shuffleSeed = 77;
    // A second run from the cubes split by output, only after a first run this cheap and
    // where the split cover has at most maxSplitCubes cubes.
    std::int64_t splitRunEffort = 2'000'000;
    std::int64_t maxSplitCubes = 4'000;
    // A given cover this long is first merged output by output at distance one, where that
    // makes it shorter: expanding every cube of a cover of minterms against the off cover
    // would spend the first cover's effort long before the end.
    int mergeFirstCubes = 8'192;
    // One covering test (a tautology) and one reduced cube (a supercube of a complement) may
    // use this much; setting aside the essential primes has an allowance of its own.
    std::int64_t tautologyEffort = 2'000'000;
    std::int64_t supercubeEffort = 1'000'000;
    std::int64_t essentialEffort = 1'000'000;
    // Expand scores at most this many feasible raises of a cube: scoring is quadratic.
    int maxScoredRaises = 200;
    // Irredundant as a covering problem over the partly redundant cubes, while its row
    // splitting stays within these nodes and rows; past them the cubes go one by one.
    std::int64_t irredundantNodes = 50'000;
    std::size_t irredundantRows = 20'000;
    // The covering solver's branch-and-bound work (matrix entries) on that problem: it runs
    // at every pass, so it gets a fifth of what the prime covers get.
    std::int64_t irredundantWork = 200'000;
};

/// Minimisation from all multi-output primes: for few inputs from a table over the input
/// space, beyond that from a recursion; the cover is chosen by the covering solver.
struct ExactParams {
    int maxInputs = 14;
    int maxPrimes = 200'000;
    std::int64_t maxEntries = 6'000'000; // (on point, prime) pairs of the covering matrix
    // Beyond maxInputs the primes come from a recursion over the cubes, with this effort. A
    // recursion whose progress shows it will not finish within it stops once it has used a
    // twentieth of it, so the bound can be large.
    std::int64_t maxPrimeEffort = 50'000'000;
    int maxImplicitPrimes = 20'000;
    int maxImplicitCubes = 3'000; // on and don't-care cubes the recursion may start from
    // When all primes are too many, those holding a reduced on cube: the effort for them,
    // then for them and the rows together.
    std::int64_t maxTargetPrimeEffort = 1'500'000;
    std::int64_t maxTargetEffort = 4'000'000;
    // For the rows over a given pool of implicants.
    std::int64_t maxPoolRowEffort = 8'000'000;
    // Where all rows are too many: rows of the points left uncovered, added in rounds.
    std::int64_t maxGrowingRowEffort = 6'000'000;
    int maxGrowingRounds = 40;
    int maxGrowingRows = 2'000; // rows added in a round
    int maxGrowingSearches = 5; // covering searches over the rows met
    std::size_t maxGrownRows = 25'000;
    // The covering solver; its upper bound is set per call from the cover to beat.
    covering::CoveringParams covering;
};

/// A bounded pool of primes around the loop's cover, for problems whose primes are too many
/// to list.
struct PrimePoolParams {
    int ordersPerSeed = 6;              // expansions of every reduced cube
    // Further expansions of every reduced cube that first take in the on cubes it can hold,
    // the nearest first (see primePool).
    int gatherPerSeed = 0;
    int maxPrimes = 20'000;             // of the whole pool
    std::int64_t maxEffort = 6'000'000; // for reducing the cubes
    // The expansions after the first mix inputs and outputs in orders from this seed.
    unsigned orderSeed = 1;
    // The covering rows split each on cube along the borders of the primes that cut it; past
    // this many such primes for one cube they are out of reach, and finding that out by
    // building them costs much more than this look.
    int maxCuts = 200;
    // An on cube gives at most a row per point and output, however many primes cut it: on
    // cubes past maxCuts are in reach while their (point, output) pairs are this many at most.
    double maxCutPoints = 2'000;
    // Past maxCuts, the rows are grown as the covers need them for pools up to this size.
    int maxPoolForGrownRows = 2'500;
    // Pools in rounds, each around the better cover the last one chose, after a first pool
    // that took at least minRoundGain of the terms off (one that gained less has found
    // about what pools reach) and whose rows were all built (rows grown as the covers need
    // them cost several times more, and further pools have not paid for it); a round that
    // finds none is tried again in other literal orders, at most maxFailedRounds in a row,
    // and with fromEqualCovers around the cover it found where that is as small as the best
    // (a new place to start from finds more than the same one again). With keepFoundCovers
    // a round that finds none still leaves its cover to the pools that follow, so a fourth
    // try has more to join than the third had.
    double minRoundGain = 0.02;
    int maxRounds = 20;
    int maxFailedRounds = 4;
    bool fromEqualCovers = true;
    // The rounds' pools also hold the cubes of every cover the rounds found before, so that
    // their searches can join parts of covers grown around different centres: a better
    // cover often takes some of its terms from one and some from another.
    bool keepFoundCovers = true;
    // The rounds expand every reduced cube in more orders than the first pool: the columns
    // differ more from round to round, and the rounds end sooner.
    int roundOrdersPerSeed = 12;
    // Only the rounds' pools gather: there the gathered primes find smaller covers; in the
    // first pool, around the heuristic's cover, they gained nothing overall and made some
    // covers larger.
    int roundGatherPerSeed = 2;
    // The covering searches of the rounds: the improving search may spend roundImproveScale
    // times its normal work, the weighted search roundWeightedScale times its normal work and
    // steps, and all of them together roundSearchWork matrix entries. Only large matrices use
    // up their work (on small ones the searches stop for want of progress); there it is the
    // weighted search that finds the smaller covers, and the improving search gains little
    // from more. The shared budget bounds the rounds' time.
    double roundImproveScale = 1.0;
    double roundWeightedScale = 10.0;
    // A round's weighted search that is still finding better covers when its work is spent
    // may go on to this many times that work: the rounds whose search still descends are the
    // ones that find the smaller covers.
    double roundWeightedStretch = 4.0;
    std::int64_t roundSearchWork = 20'000'000'000;
    // Rounds start while their expansions have read fewer than this many words of the off
    // cover (expandWork): where the off cover is very long, building a round's pool costs
    // seconds whatever its searches cost.
    std::int64_t roundExpandWork = 300'000'000;
};

struct MinimiserParams {
    LoopParams loop;
    bool usePrimes = true; // also try covers chosen among primes, where they are in reach
    ExactParams exact;
    PrimePoolParams pool;
};

/// Where the result came from.
enum class ResultPath {
    withoutOff,   // the off set was out of reach: cubes raised inside on + dc
    loop,         // the heuristic loop
    tablePrimes,  // all primes, from the table over the input space
    allPrimes,    // all primes, from the recursion
    targetPrimes, // the primes holding a reduced on cube
    primePool,    // a pool of primes around the loop's cover
};

const char* pathName(ResultPath path);

/// A step that stopped short for its effort, so that the result is less minimised than the
/// step would have made it: its name, and how far it got (`done` of `of` cubes; both 0 where
/// no count tells it).
struct ShortStop {
    std::string step;
    std::int64_t done = 0, of = 0;
    bool happened() const { return !step.empty(); }
    /// "STEP stopped at its effort limit[ after DONE of OF cubes]".
    std::string text() const;
};

/// What a run did: the path that gave the result, the effort per phase (in the units of
/// `Effort`), and whether the result has provably the fewest terms.
struct MinimiserStats {
    ResultPath path = ResultPath::loop;
    bool provenMinimal = false;
    // The loop's first prime and irredundant cover, its improving passes, and the second run
    // from the cubes split by output (0 when it did not run).
    std::int64_t firstCoverEffort = 0;
    std::int64_t passesEffort = 0;
    std::int64_t splitRunEffort = 0;
    // The prime paths: generating primes (or the pool) and building covering rows.
    std::int64_t primeEffort = 0;
    std::int64_t rowEffort = 0;
    // The pools' expansions: words of the off cover read, one per 64 off cubes a test reads.
    std::int64_t expandWork = 0;
    // The last prime path that gave a cover, whether that cover won or not, and whether it
    // was proven to have the fewest terms among covers made of its implicants.
    ResultPath primePath = ResultPath::loop;
    bool primeCoverMinimal = false;
    // No cover made of that path's implicants has fewer terms than this: the covering
    // search's lower bound (over the rows it had).
    std::int64_t primeCoverBound = 0;
    // No cover of the function has fewer terms than this: primeCoverBound where the
    // implicants were all primes; 0 when no such search ran.
    std::int64_t termsLowerBound = 0;
    covering::CoveringStats covering;
    // The first step that stopped short (none when its step is empty).
    ShortStop stoppedShort;
};

} // namespace minimiser
