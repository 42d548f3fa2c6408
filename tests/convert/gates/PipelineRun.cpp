#include "tests/convert/gates/PipelineRun.h"

#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace pipelinerun {

namespace fs = std::filesystem;

ToolDir::ToolDir(const std::function<void(const std::string& path)>& fill) {
    std::string pattern = (fs::temp_directory_path() / "tavrolo-tools-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create the tool directory");
    }
    path_ = pattern;
    fs::create_symlink(testsupport::programDir() + "/brevoxil.exe", path_ + "/brevoxil.exe");
    fill(path_);
}

ToolDir::~ToolDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> runInProcess(const std::string& toolDir, const std::string& commandLine) {
    gui::registerTools();
    host::SetSelectCoverHandler([] { return std::string("-"); });
    host::SetAskLineHandler([] { return std::string(); });
    testsupport::FakeClock clock(host::LocalTime{}, 100);
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(toolDir + "/tavrolo", commandLine);
    }
    return memo.lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string tableText(const TableCase& c) {
    return c.file ? testsupport::readFile(testsupport::programDir() + "/examples/" + c.file)
                  : c.text;
}

} // namespace pipelinerun
