// brevoxil.exe: the two-level minimiser that the pipeline starts as an outside program.
#include "minimiser/Brevoxil.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return minimiser::runBrevoxil(args, std::cerr);
}
