// brevoxil.exe: the two-level minimiser that the pipeline starts as an outside program.
#include "minimiser/Brevoxil.h"

#include <iostream>
#include <malloc.h>

int main(int argc, char** argv) {
    // The recursions make and drop many short-lived covers; handing the freed memory back to
    // the system every time costs more than the work itself.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    std::vector<std::string> args(argv + 1, argv + argc);
    return minimiser::runBrevoxil(args, std::cerr);
}
