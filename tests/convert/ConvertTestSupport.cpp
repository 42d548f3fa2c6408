#include "tests/convert/ConvertTestSupport.h"

#include "convert/Convert.h"
#include "convert/Convert1.h"
#include "convert/Convert2.h"
#include "convert/Convert5.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

namespace converttest {

void registerConverters() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    convert::ConvertInitialization();
    convert::Convert1Initialization();
    convert::Convert2Initialization();
    convert::Convert5Initialization();
}

std::vector<std::string> runTool(const std::string& exeName, const std::string& commandLine) {
    registerConverters();
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(host::CurrentDir() + "/" + exeName, commandLine);
    }
    return memo.lines;
}

std::string expanderLog(const std::string& result, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs, const std::string& modeLines,
                        const std::string& optionLine) {
    const std::string base = result.substr(0, result.find('.'));
    std::string log = "-o esp_tbl.$$$ exp_tbl.$$$\n\n" + result + " " + base + ".tbl\n" +
                      optionLine + "\nTITLE\n\n";
    auto nameLines = [&](const char* keyword, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); i += 8) {
            log += keyword;
            for (std::size_t j = i; j < names.size() && j < i + 8; ++j) {
                log += " " + names[j];
            }
            log += "\n";
        }
        log += "\n";
    };
    nameLines("INPUT", inputs);
    nameLines("OUTPUT", outputs);
    log += modeLines + "NO_ERRORS\n" + std::to_string(inputs.size()) + " " +
           std::to_string(outputs.size()) + " 0 0\n";
    return log;
}

std::string cover(int inputs, int outputs, const std::vector<std::string>& terms) {
    std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) +
                       "\n.type f\n.p " + std::to_string(terms.size()) + "\n";
    for (const std::string& term : terms) {
        text += term + "\n";
    }
    return text + ".e\n";
}

std::vector<std::string> runConverter(const std::string& exeName, const std::string& log,
                                      const std::string& cover, const std::string& resultFile) {
    writeCrlf("exp_log.$$$", log);
    writeCrlf("esp_tbl.$$$", cover);
    testsupport::writeFile(resultFile, kListing);
    return runTool(exeName, "no_lib");
}

void writeCrlf(const std::string& name, const std::string& text) {
    testsupport::writeFile(name, testsupport::crlf(text));
}

std::vector<std::string> fileLines(const std::string& name) {
    return testsupport::splitLines(testsupport::readFile(name));
}

} // namespace converttest
