/*
 * Runs registered tools inside the process as TSubExec objects. CreateToolByPath turns an
 * executable path into an upper-cased registry name, builds the tool and records its path.
 * RunWithCommandLine splits the command line into Params, pushes the tool on the FileControl stack
 * and calls Prepare, then Main, then Cleanup. The pop closes every file the tool left open.
 * AddOpenFile and RemoveOpenFile act on the tool at the top of the stack, and only while one is
 * there.
 */
#include "host/SubExec.h"

#include "host/Dos.h"
#include "host/PathCase.h"
#include "host/ShortText.h"
#include "host/TextFile.h"

#include <stdexcept>

namespace host {
namespace {

std::size_t lastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

struct EndRunGuard {
    TSubExec& tool;
    ~EndRunGuard() { tool.EndRun(); }
};

} // namespace

std::string TSubExec::GetParam(int i) const {
    // An out-of-range index gives an empty string instead of throwing.
    if (i < 0 || i >= kMaxParams) {
        return {};
    }
    return Params[i];
}

std::string TSubExec::GetToolDir() const {
    const std::string& path = Params[0];
    const std::size_t sep = lastSeparator(path);
    // Returns everything up to and including the last '/' or '\': "/tools/ABC.EXE" gives
    // "/tools/", and the result is empty when Params[0] has no separator.
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

void TSubExec::SetCommandLine(std::string_view line) {
    Params.fill({});
    Params[0] = ExePath;
    ArgCount = 1;
    std::size_t pos = 0;
    // Splits on single spaces only: "a  b" yields "a" and "b", because the empty piece between the
    // two blanks is skipped; ArgCount includes Params[0].
    while (pos < line.size()) {
        std::size_t blank = line.find(' ', pos);
        if (blank == std::string_view::npos) {
            blank = line.size();
        }
        if (blank > pos) {
            // Once all kMaxParams slots are used, the rest of the line is logged and dropped.
            if (ArgCount == kMaxParams) {
                LogLine("Too many parameters, ignored from: " + std::string(line.substr(pos)));
                break;
            }
            Params[ArgCount++] = std::string(line.substr(pos, blank - pos));
        }
        pos = blank + 1;
    }
}

void TSubExec::BeginRun(std::string_view line) {
    SetCommandLine(line);
    // A failed push throws before the guard in RunWithCommandLine exists, so EndRun is not called
    // and nothing is popped.
    if (!PushTool(FileControl(), this)) {
        throw std::runtime_error("tools nested too deeply");
    }
    Prepare();
}

void TSubExec::EndRun() {
    Cleanup();
    PopTool(FileControl());
}

void TSubExec::RunWithCommandLine(std::string_view line) {
    BeginRun(line);
    // The guard is made after BeginRun returns, so Cleanup and the pop happen whenever Main was
    // started, also when Main throws.
    EndRunGuard guard{*this};
    Main();
}

void ToolRegistry::add(std::string_view name, ToolFactory factory) {
    const std::string upper = UpperStr(name);
    // find compares without case, so "abc" registered after "ABC" counts as a duplicate.
    if (find(upper) != nullptr) {
        throw std::logic_error("tool registered twice: " + upper);
    }
    if (ToolCount() >= kMaxRegisteredTools) {
        throw std::logic_error("tool registry full: " + upper);
    }
    entries_.push_back({upper, std::move(factory)});
}

const ToolRegistryEntry* ToolRegistry::find(std::string_view base) const {
    for (const auto& entry : entries_) {
        if (equalsNoCase(entry.Name, base)) {
            return &entry;
        }
    }
    return nullptr;
}

ToolRegistry& toolRegistry() {
    static ToolRegistry registry;
    return registry;
}

void RegisterTool(std::string_view name, ToolFactory toolClass) {
    toolRegistry().add(name, std::move(toolClass));
}

namespace {

/// The upper-cased file name of an executable path.
std::string exeName(std::string_view path) {
    const std::size_t sep = lastSeparator(path);
    return UpperStr(path.substr(sep == std::string_view::npos ? 0 : sep + 1));
}

/// The registry entry for a file name: its part before the first '.'.
const ToolRegistryEntry* entryOf(const std::string& name) {
    // With no '.', find gives npos and the whole name is the key: "ABC.EXE" and "ABC" both look up
    // "ABC".
    return toolRegistry().find(name.substr(0, name.find('.')));
}

} // namespace

bool IsToolPath(std::string_view path) {
    return entryOf(exeName(path)) != nullptr;
}

std::unique_ptr<TSubExec> CreateToolByPath(std::string_view path) {
    const std::string name = exeName(path);
    const ToolRegistryEntry* entry = entryOf(name);
    if (entry == nullptr) {
        return nullptr;
    }
    const std::size_t sep = lastSeparator(path);
    std::string dir(sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1));
    ResolveDir(dir);
    // Makes sure a '/' separates dir from the name; exe then joins dir with the upper-cased name,
    // not the name as written in path.
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    const std::string exe = dir + name;
    const std::string base = name.substr(0, name.find('.'));
    std::unique_ptr<TSubExec> tool = entry->ToolClass();
    tool->ExePath = exe;
    tool->ToolName = base;
    LogLine("Created SubExec: " + tool->ToolName + " " + tool->ExePath);
    return tool;
}

TFileControl& FileControl() {
    static TFileControl control;
    return control;
}

bool PushTool(TFileControl& control, TSubExec* tool) {
    if (control.Depth >= kMaxNestedTools) {
        LogLine("Tools nested too deeply: " + tool->GetToolName());
        return false;
    }
    control.Stack[control.Depth++] = tool;
    // A newly pushed tool starts with no listed files.
    tool->OpenCount = 0;
    return true;
}

void PopTool(TFileControl& control) {
    if (control.Depth == 0) {
        return;
    }
    TSubExec* tool = control.Stack[control.Depth - 1];
    // Closing may unlist nothing (the close goes round CloseLoggedFile), so walk a copy.
    const auto files = tool->OpenFiles;
    // The count is read once, so each file listed at the start is closed even when a close
    // shortens the live list.
    const int count = tool->OpenCount;
    for (int i = 0; i < count; ++i) {
        TextFile* file = files[i];
        LogLine(">>>>>>>>>>>>>>Closing Unclosed file: " + file->name());
        try {
            file->closeOrThrow();
        } catch (const IoError&) {
            LogLine(">>>>>>>>>>>>>>File WAS closed or erased: " + file->name());
        }
    }
    tool->OpenCount = 0;
    control.Stack[--control.Depth] = nullptr;
}

void AddOpenFile(TFileControl& control, TextFile* file) {
    if (control.Depth == 0) {
        return;
    }
    TSubExec* tool = control.Stack[control.Depth - 1];
    // A file that is already listed is logged and not added again.
    for (int i = 0; i < tool->OpenCount; ++i) {
        if (tool->OpenFiles[i] == file) {
            LogLine(">>>>>>>>>>>>>>Opening Open file: " + file->name());
            return;
        }
    }
    if (tool->OpenCount >= kMaxOpenFiles) {
        LogLine("Too many open files, not listed: " + file->name());
        return;
    }
    tool->OpenFiles[tool->OpenCount++] = file;
}

void RemoveOpenFile(TFileControl& control, TextFile* file) {
    if (control.Depth == 0) {
        return;
    }
    TSubExec* tool = control.Stack[control.Depth - 1];
    for (int i = 0; i < tool->OpenCount; ++i) {
        if (tool->OpenFiles[i] == file) {
            // Later entries move down one place, keeping the order in which files were opened, and
            // the freed last slot is cleared; an unlisted file is ignored.
            for (int j = i; j + 1 < tool->OpenCount; ++j) {
                tool->OpenFiles[j] = tool->OpenFiles[j + 1];
            }
            tool->OpenFiles[--tool->OpenCount] = nullptr;
            return;
        }
    }
}

} // namespace host
