// toolrun NAME [WORD ...]: runs a registered tool in the current directory as the output window
// would, prints each console line as it is completed, and answers the tool's questions with the
// lines of its standard input.
#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"

#include <iostream>
#include <string>

namespace {

std::string nextInputLine(bool& atEnd) {
    std::string line;
    if (atEnd || !std::getline(std::cin, line)) {
        atEnd = true;
        return {};
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: toolrun NAME [WORD ...]\n";
        return 2;
    }
    gui::registerTools();

    bool inputDone = false;
    host::SetAskLineHandler([&] { return nextInputLine(inputDone); });
    host::SetSelectCoverHandler([&] {
        std::string answer = nextInputLine(inputDone);
        return (answer == "1" || answer == "-" || answer == "0") ? answer : std::string("Q");
    });

    // Each line goes out as soon as it is completed, so that it is seen before a pause, an
    // outside program or a question; a last line without a line end goes out at the end.
    host::VectorLines memo;
    std::size_t printed = 0;
    memo.onChange = [&] {
        if (memo.lines.size() < printed) {
            printed = 0;
        }
    };
    memo.onLineEnd = [&](int index) {
        while (printed <= static_cast<std::size_t>(index) && printed < memo.lines.size()) {
            std::cout << memo.lines[printed++] << '\n';
        }
        std::cout << std::flush;
    };

    std::string commandLine;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    host::RunToolInMemo(argv[1], commandLine, memo);
    while (printed < memo.lines.size()) {
        std::cout << memo.lines[printed++] << '\n';
    }
    std::cout << std::flush;
    return 0;
}
