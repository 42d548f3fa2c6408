// The tool base class, the registry of in-process tools and the stack of running tools with the
// text files each one has open.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TextFile;

inline constexpr int kMaxParams = 100;
inline constexpr int kMaxOpenFiles = 51;
inline constexpr int kMaxNestedTools = 11;
inline constexpr int kMaxRegisteredTools = 21;

/// Base of every tool. A tool overrides `Main` only and keeps its tables in its own module.
class TSubExec {
public:
    TSubExec() = default;
    virtual ~TSubExec() = default;
    TSubExec(const TSubExec&) = delete;
    TSubExec& operator=(const TSubExec&) = delete;

    virtual void Main() {}
    virtual bool Prepare() { return true; }
    virtual bool Cleanup() { return true; }
    virtual bool Query() { return true; }

    std::string GetParam(int i) const;
    int GetParamCount() const { return ArgCount - 1; }
    const std::string& GetToolName() const { return ToolName; }
    /// Parameter 0 up to and including its last '/' or '\'.
    std::string GetToolDir() const;

    /// Parameter 0 is the executable path; the words of `line` (split at blanks only) follow.
    void SetCommandLine(std::string_view line);
    void BeginRun(std::string_view line);
    void EndRun();
    /// BeginRun, Main, EndRun; EndRun also runs when Main throws, and the exception goes on.
    void RunWithCommandLine(std::string_view line);

    std::array<std::string, kMaxParams> Params;
    int ArgCount = 0;
    std::string ToolName;
    std::string ExePath;
    std::array<TextFile*, kMaxOpenFiles> OpenFiles{};
    int OpenCount = 0;
};

using ToolFactory = std::function<std::unique_ptr<TSubExec>()>;

struct ToolRegistryEntry {
    std::string Name;
    ToolFactory ToolClass;
};

/// The in-process tools, in registration order.
class ToolRegistry {
public:
    /// Throws std::logic_error on a duplicate name or past the registry's room.
    void add(std::string_view name, ToolFactory factory);
    /// The entry whose name equals `base` without regard to case.
    const ToolRegistryEntry* find(std::string_view base) const;
    const std::vector<ToolRegistryEntry>& entries() const { return entries_; }
    int ToolCount() const { return static_cast<int>(entries_.size()); }
    void clear() { entries_.clear(); }

private:
    std::vector<ToolRegistryEntry> entries_;
};

/// The process-wide registry.
ToolRegistry& toolRegistry();

void RegisterTool(std::string_view name, ToolFactory toolClass);

template <class Tool> void RegisterTool(std::string_view name) {
    RegisterTool(name, [] { return std::make_unique<Tool>(); });
}

/// A new tool for an executable path whose file name (before its first '.') is a registered
/// name, or none.
std::unique_ptr<TSubExec> CreateToolByPath(std::string_view path);

/// Whether CreateToolByPath would make a tool for the path (nothing is created or logged).
bool IsToolPath(std::string_view path);

struct TFileControl {
    int Depth = 0;
    std::array<TSubExec*, kMaxNestedTools> Stack{};
};

/// The one file-control object.
TFileControl& FileControl();

/// False (and nothing pushed) when the stack is full.
bool PushTool(TFileControl& control, TSubExec* tool);
void PopTool(TFileControl& control);
void AddOpenFile(TFileControl& control, TextFile* file);
void RemoveOpenFile(TFileControl& control, TextFile* file);

} // namespace host
