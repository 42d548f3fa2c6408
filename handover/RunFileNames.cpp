/*
 * Builds the minimiser's arguments; for example, output a.min, product of sums and input b.tbl
 * give "-o a.min -pos b.tbl".
 */
#include "handover/RunFileNames.h"

namespace handover {

std::string minimizerArguments(std::string_view output, bool productOfSums,
                               std::string_view input) {
    std::string arguments = "-o ";
    arguments += output;
    arguments += productOfSums ? " -pos " : " ";
    arguments += input;
    return arguments;
}

} // namespace handover
