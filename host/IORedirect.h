// The devices behind the tools' standard output: a list of lines (the output window's, or a
// vector in tests) or a sink that discards everything.
#pragma once

#include "host/TextFile.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

/// A list of lines that the lines device appends to; the owner may change it between writes.
class LineList {
public:
    virtual ~LineList() = default;
    virtual int count() const = 0;
    virtual std::string get(int index) const = 0;
    virtual void set(int index, const std::string& line) = 0;
    virtual void add(const std::string& line) = 0;
    virtual void clear() = 0;
    /// The line at `index` has just been ended by a line end; it holds its final text and the
    /// next text starts a new line.
    virtual void lineEnded(int /*index*/) {}
    /// The tools wait (a pause, an outside program) and write nothing for a while: a list that
    /// is shown on screen should show its latest lines now.
    virtual void waiting() {}
};

/// Lines held in a vector; `onChange` (if set) is told of every change and `onLineEnd` (if set)
/// of every completed line, so a caller can follow the lines as they are written.
class VectorLines final : public LineList {
public:
    std::vector<std::string> lines;
    std::function<void()> onChange;
    std::function<void(int)> onLineEnd;

    int count() const override { return static_cast<int>(lines.size()); }
    std::string get(int index) const override { return lines.at(index); }
    void set(int index, const std::string& line) override;
    void add(const std::string& line) override;
    void clear() override;
    void lineEnded(int index) override {
        if (onLineEnd) {
            onLineEnd(index);
        }
    }
};

void AssignLines(TextFile& file, LineList& lines);
void AssignNull(TextFile& file);

/// With a list, binds the standard output to it (the list is cleared on the open); with none,
/// to the null device. Then opens the standard output for output.
void RedirectOutput(LineList* lines);
/// Tells the list the standard output is bound to, if any, that the tools wait.
void OutputWaiting();

/// Binds the standard output to `lines` for the guard's lifetime and to the null device after.
class OutputRedirect {
public:
    explicit OutputRedirect(LineList& lines) { RedirectOutput(&lines); }
    ~OutputRedirect() { RedirectOutput(nullptr); }
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;
};

} // namespace host
