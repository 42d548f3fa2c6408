// ascin.exe BASE.asc: imports the schematic converter's drawing text as BASE.sch and BASE.svg.
#include "import/ImportProgram.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return import::runImport(args, import::ImportKind::Schematic);
}
