// Small functions for the minimiser's tests: random tables of minterms, PLA text and problems
// made from them, and point-by-point checks of covers.
#pragma once

#include "minimiser/Minimiser.h"
#include "minimiser/PlaReader.h"

#include <random>
#include <string>
#include <vector>

namespace minimiser::testsupport {

/// Per output and minterm (input 0 is bit 0): '1', '0' or '-'.
using Table = std::vector<std::string>;

/// A random table of n inputs and m outputs, every entry drawn from `mix`.
Table randomTable(std::mt19937& rng, int n, int m, const char* mix = "10--0");

/// The table as an fd-type PLA of minterm rows.
std::string fdPla(const Table& t, int n);

PlaFile plaOf(const std::string& text);

/// The problem the program makes of the PLA text (not complemented).
Problem problemOf(const std::string& pla);

/// The on cubes of p followed by its don't-care cubes.
Cover onAndDontCares(const Problem& p);

/// Whether the input part of cube c holds input point x.
bool cubeHolds(const Word* c, unsigned x, int inputs);

/// Whether some cube of f holds input point x with output j.
bool coverHolds(const CubeSpace& s, const Cover& f, unsigned x, int j);

/// The cubes of the prime cover `primes` (with p.dc it covers p.on) that hold an on point no
/// other prime of the function covers: the loop's essentials step on its own.
Cover essentialPrimes(const Problem& p, const Cover& primes);

/// f with cubes left out that the others and the don't-cares cover, as few as the search
/// finds within its bounds: the loop's irredundant step on its own.
Cover irredundantCover(const Problem& p, const Cover& f);

/// Every on point of p covered by f, no off point.
void expectCorrect(const Problem& p, const Cover& f);

/// dc1, a real table of 4 inputs and 7 outputs whose minimum is 9 terms.
extern const char* const kDc1Pla;

/// A small function whose minimum number of terms is known.
struct KnownMinimum {
    const char* name;
    const char* pla;
    int minimum;
};

/// A cyclic covering problem, don't cares that widen the primes, and dc1; tests add the
/// functions only they need.
std::vector<KnownMinimum> knownMinima();

} // namespace minimiser::testsupport
