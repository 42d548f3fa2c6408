// runstats [-pos] IN: minimises IN as brevoxil.exe does (the result is discarded) and prints
// in one line how the result was found: the path that gave it, whether its term count is
// proven minimal, the effort per phase, what the covering solver did and, where the covering
// search ran over all primes, the lower bound it gives on the terms of any cover.
#include "minimiser/Brevoxil.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

/// A count in thousands or millions, so that the line stays short.
std::string shortCount(std::int64_t n) {
    if (n >= 10'000'000) {
        return std::to_string(n / 1'000'000) + "M";
    }
    if (n >= 10'000) {
        return std::to_string(n / 1'000) + "k";
    }
    return std::to_string(n);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args{"-o", "/dev/null"};
    args.insert(args.end(), argv + 1, argv + argc);
    minimiser::MinimiserStats stats;
    const int status = minimiser::runBrevoxil(args, std::cerr, &stats);
    if (status != 0) {
        return status;
    }
    const minimiser::MinimiserStats& s = stats;
    std::cout << minimiser::pathName(s.path) << (s.provenMinimal ? ", proven" : "")
              << "; effort first " << shortCount(s.firstCoverEffort) << " passes "
              << shortCount(s.passesEffort) << " split " << shortCount(s.splitRunEffort)
              << " primes " << shortCount(s.primeEffort) << " rows " << shortCount(s.rowEffort)
              << "; covering " << s.covering.searches << " (proven " << s.covering.proven
              << ", local " << s.covering.localSearches << ", b&b "
              << shortCount(s.covering.branchWork) << ")";
    if (s.stoppedShort.happened()) {
        std::cout << "; not fully minimised: " << s.stoppedShort.text();
    }
    if (s.termsLowerBound > 0) {
        std::cout << "; lower bound " << s.termsLowerBound;
    }
    std::cout << "\n";
    return 0;
}
