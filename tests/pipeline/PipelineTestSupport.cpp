/*
 * Puts every pipeline tool into the host tool registry behind Spy, so that runTool executes them
 * in-process. Each execution is appended to calls() and then runs either the behaviour set for
 * that tool name or a fresh copy of the real tool. Tools without a real body do nothing unless a
 * behaviour is set. The fixture registers once and clears both calls() and the behaviour map
 * before and after every test. useCopyingMinimiser is one such behaviour for BREVOXIL, built on
 * onSetTerms.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include "host/Dos.h"
#include "host/IORedirect.h"
#include "pipeline/Combiner.h"
#include "pipeline/MoorChk.h"
#include "pipeline/MoorCmb.h"
#include "pipeline/Splitter.h"
#include "pipeline/Supplmnt.h"
#include "pipeline/Tavrolo.h"

#include <map>
#include <memory>
#include <sstream>

namespace pipelinetest {
namespace {

// A function-local static, so the map exists before any test uses it; keys are matched exactly
// against GetToolName().
std::map<std::string, Behaviour>& behaviours() {
    static std::map<std::string, Behaviour> map;
    return map;
}

// Parameters are numbered from 1; they are joined with single blanks and nothing before the first.
std::string joinedParams(const host::TSubExec& tool) {
    std::string line;
    for (int i = 1; i <= tool.GetParamCount(); ++i) {
        line += (i > 1 ? " " : "") + tool.GetParam(i);
    }
    return line;
}

struct NoTool {};

/// Records the call, then runs the test's behaviour or the real tool's body.
template <class Real> class Spy final : public host::TSubExec {
public:
    // Recording comes first, so a call is listed even when a behaviour replaces the body.
    void Main() override {
        calls().push_back({GetToolName(), joinedParams(*this)});
        if (auto it = behaviours().find(GetToolName()); it != behaviours().end()) {
            it->second(*this);
            return;
        }
        if constexpr (!std::is_same_v<Real, NoTool>) {
            // A new Real per call gets the spy's command line, name and path, so nothing carries
            // over between executions of the same tool.
            Real real;
            real.Params = Params;
            real.ArgCount = ArgCount;
            real.ToolName = ToolName;
            real.ExePath = ExePath;
            real.Main();
        }
    }
};

// Runs once per process: the registry is emptied and refilled with spies, and later fixtures reuse
// it.
void registerOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    host::toolRegistry().clear();
    host::RegisterTool<Spy<pipeline::TTavrolo>>("TAVROLO");
    host::RegisterTool<Spy<NoTool>>("EXPANDER");
    host::RegisterTool<Spy<NoTool>>("CONVERT");
    host::RegisterTool<Spy<pipeline::TCombiner>>("COMBINER");
    host::RegisterTool<Spy<pipeline::TMOOR_CHK>>("MOOR_CHK");
    host::RegisterTool<Spy<pipeline::TMOOR_CMB>>("MOOR_CMB");
    host::RegisterTool<Spy<pipeline::TSUPPLMNT>>("SUPPLMNT");
    host::RegisterTool<Spy<pipeline::TSplitter>>("SPLITTER");
    host::RegisterTool<Spy<NoTool>>("BREVOXIL");
}

// Drops the CR that write() may leave. In each term the output part becomes 1 where it was 1 and 0
// elsewhere, and terms without a 1 are dropped, so 01 1~0 gives 01 100. The .o line is put first,
// and the .i count comes back through inputs.
std::vector<std::string> onSetTerms(const std::string& cover, int& inputs) {
    std::istringstream in(cover);
    std::string line;
    std::vector<std::string> terms;
    int outputs = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string first;
        std::string second;
        words >> first >> second;
        if (first == ".i") {
            inputs = std::stoi(second);
        } else if (first == ".o") {
            outputs = std::stoi(second);
        } else if (!first.empty() && first[0] != '.' && first[0] != '#') {
            std::string output;
            for (char c : second) {
                output += c == '1' ? '1' : '0';
            }
            if (output.find('1') != std::string::npos) {
                terms.push_back(first + " " + output);
            }
        }
    }
    terms.insert(terms.begin(), ".o " + std::to_string(outputs));
    return terms;
}

} // namespace

std::vector<ToolCall>& calls() {
    static std::vector<ToolCall> list;
    return list;
}

void setBehaviour(const std::string& toolName, Behaviour behaviour) {
    behaviours()[toolName] = std::move(behaviour);
}

// Param 2 is the output file; param 3 is either -pos or the input, which moves to param 4 after
// -pos. With no input file nothing is written.
void useCopyingMinimiser(std::string complementCover) {
    setBehaviour("BREVOXIL", [complementCover](const host::TSubExec& tool) {
        const std::string out = tool.GetParam(2);
        const bool pos = tool.GetParam(3) == "-pos";
        const std::string in = tool.GetParam(pos ? 4 : 3);
        if (pos) {
            write(out, complementCover.empty() ? ".i 1\n.o 1\n.p 0\n.e\n" : complementCover);
            return;
        }
        if (!testsupport::exists(in)) {
            return;
        }
        int inputs = 0;
        std::vector<std::string> terms = onSetTerms(read(in), inputs);
        std::string text = ".i " + std::to_string(inputs) + "\n" + terms.front() + "\n";
        // The front entry is the .o line, not a term, hence size() - 1.
        text += "#.phase\n.p " + std::to_string(terms.size() - 1) + "\n";
        for (std::size_t k = 1; k < terms.size(); ++k) {
            text += terms[k] + "\n";
        }
        write(out, text + ".e\n");
    });
}

// Cover-selection prompts get coverAnswers in order, then Q once they run out.
std::vector<std::string> runTool(const std::string& exeName, const std::string& commandLine,
                                 std::vector<std::string> coverAnswers) {
    std::size_t next = 0;
    host::SetSelectCoverHandler(
        [&] { return next < coverAnswers.size() ? coverAnswers[next++] : std::string("Q"); });
    host::VectorLines memo;
    {
        // Console output goes into memo only while this block lives.
        host::OutputRedirect redirect(memo);
        host::RunTool(host::CurrentDir() + "/" + exeName, commandLine);
    }
    // Reset before returning, because the handler refers to the locals next and coverAnswers.
    host::SetSelectCoverHandler({});
    return memo.lines;
}

std::string read(const std::string& name) {
    return testsupport::readFile(name);
}

// Removes every CR, not only those at line ends.
std::optional<std::string> readLf(const std::string& name) {
    if (!testsupport::exists(name)) {
        return std::nullopt;
    }
    std::string text;
    for (char c : read(name)) {
        if (c != '\r') {
            text += c;
        }
    }
    return text;
}

void write(const std::string& name, const std::string& text) {
    testsupport::writeFile(name, testsupport::crlf(text));
}

// Each test starts with no recorded calls and with the real tool bodies.
PipelineTest::PipelineTest() {
    registerOnce();
    calls().clear();
    behaviours().clear();
}

// Clearing again drops behaviours whose captures belong to the finished test.
PipelineTest::~PipelineTest() {
    calls().clear();
    behaviours().clear();
}

} // namespace pipelinetest
