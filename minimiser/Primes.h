// Multi-output primes without a table over the input space: the primes of a cover by the
// unate recursive paradigm, and the rows of the covering problem (for every on point, the
// primes containing it) by splitting the on cubes only where a prime's border cuts them.
#pragma once

#include "minimiser/Cube.h"
#include "minimiser/UnateRecursion.h"

#include <vector>

namespace minimiser {

/// Sets primes to every multi-output prime of the function f covers (the largest cubes, in
/// inputs and outputs, inside f) that meets the cover `on`; false when more than maxPrimes
/// appear on the way or the effort runs out.
bool generatePrimes(const CubeSpace& s, const Cover& f, const Cover& on, int maxPrimes,
                    Effort& effort, Cover& primes);

/// Like generatePrimes, but only the primes that hold some target cube (its inputs inside the
/// prime's, and an output in common); far fewer than all when the targets are small.
bool generatePrimesHolding(const CubeSpace& s, const Cover& f, const Cover& targets, int maxPrimes,
                           Effort& effort, Cover& primes);

/// Targets whose held primes cover every on point: for each on cube and output, the smallest
/// cube holding the part of it that the output's other on and don't-care cubes leave, or the
/// on cube itself when they leave nothing. Targets of equal inputs are merged. None when the
/// effort runs out.
Cover reducedTargets(const CubeSpace& s, const Cover& on, const Cover& dc, Effort& effort);

/// Sets rows to the covering rows of the on cover over the given primes: each row lists the
/// primes (by index) that contain some on point, and the list of every on point is a row.
/// Rows are sorted and distinct. False when more than maxEntries entries are needed, the
/// effort runs out, or an on point lies in no prime.
bool coveringRows(const CubeSpace& s, const Cover& on, const Cover& primes, std::int64_t maxEntries,
                  Effort& effort, std::vector<std::vector<int>>& rows);

/// Appends the covering rows of the on points that the primes listed in `chosen` leave
/// uncovered: every row of each uncovered piece of each on cube and output, until more than
/// maxRows are added. With nothing chosen, the row of one point of each on cube and output
/// (its free inputs 0). Returns the number of rows added, 0 when the chosen primes cover the
/// on set, or -1 when a point lies in no prime. Throws EffortExceeded when the effort runs
/// out.
int addRowsOfUncovered(const CubeSpace& s, const Cover& on, const Cover& primes,
                       const std::vector<int>& chosen, int maxRows, Effort& effort,
                       std::vector<std::vector<int>>& rows);

} // namespace minimiser
