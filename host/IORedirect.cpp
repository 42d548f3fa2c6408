/*
 * Provides text devices that either write a TextFile's output into a LineList or drop it, and the
 * one process-wide standard output that RedirectOutput switches between them. LinesDevice splits
 * each flushed piece at line feeds and appends to the list's last, unfinished line until a line
 * feed ends it. A carriage return before a line feed is removed, even when the two arrive in
 * separate flushes. StdOut starts on the null device, already open, and RedirectOutput remembers
 * the bound list so that OutputWaiting can reach it.
 */
#include "host/IORedirect.h"

#include <memory>

namespace host {
namespace {

class LinesDevice final : public TextDevice {
public:
    explicit LinesDevice(LineList& lines) : lines_(lines) {}

    int open(TextFile& file, OpenKind kind) override {
        // Both devices refuse reading with -1; any other kind opens for output.
        if (kind == OpenKind::Reset) {
            return -1;
        }
        if (kind == OpenKind::Rewrite) {
            lines_.clear();
            curLine_ = 0;
        } else {
            // Appending starts a new line after the existing ones rather than extending the last.
            curLine_ = lines_.count();
        }
        file.setMode(FileMode::Output);
        pendingCr_ = false;
        return 0;
    }

    int flush(TextFile&, std::string_view text) override {
        writeTextToLines(text);
        return 0;
    }

    int close(TextFile& file) override {
        file.setMode(FileMode::Closed);
        return 0;
    }

    bool readLine(TextFile&, std::string&) override { return false; }
    bool atEnd(TextFile&) override { return true; }
    int erase(TextFile&) override { return kAccessDenied; }

private:
    // A carriage return that ended the previous piece is kept in the line until we know whether
    // a line feed follows; then it belongs to the line end and is taken out again.
    void writeTextToLines(std::string_view text) {
        // Example: flush("a\r") leaves the unfinished line "a\r" and sets pendingCr_. Then
        // flush("\nb") meets an empty piece, strips the '\r' to give "a", ends that line, and
        // leaves "b" unfinished.
        std::size_t start = 0;
        while (true) {
            const std::size_t lf = text.find('\n', start);
            if (lf == std::string_view::npos) {
                break;
            }
            std::string_view piece = text.substr(start, lf - start);
            if (!piece.empty() && piece.back() == '\r') {
                piece.remove_suffix(1);
            } else if (piece.empty() && pendingCr_) {
                dropTrailingCr();
            }
            pendingCr_ = false;
            appendToLines(piece, true);
            start = lf + 1;
        }
        if (start < text.size()) {
            std::string_view rest = text.substr(start);
            appendToLines(rest, false);
            // Here start < size, so rest is not empty and back() is valid.
            pendingCr_ = rest.back() == '\r';
        }
    }

    void dropTrailingCr() {
        const int n = lines_.count();
        // The '\r' is stripped only while curLine_ still marks the open last line.
        if (curLine_ == n - 1) {
            std::string last = lines_.get(n - 1);
            if (!last.empty() && last.back() == '\r') {
                last.pop_back();
                lines_.set(n - 1, last);
            }
        }
    }

    void appendToLines(std::string_view piece, bool endLine) {
        const int n = lines_.count();
        // If the list was changed from outside, for example cleared while curLine_ was 5, writing
        // restarts at a new line at its end and forgets any pending '\r'.
        if (curLine_ < n - 1 || curLine_ > n) {
            curLine_ = n;
            pendingCr_ = false;
        }
        // curLine_ == n - 1 means the last line is still unfinished and grows.
        if (curLine_ == n - 1) {
            lines_.set(n - 1, lines_.get(n - 1) + std::string(piece));
        } else {
            lines_.add(std::string(piece));
        }
        if (endLine) {
            // The list is told which index was just finished.
            lines_.lineEnded(curLine_);
            ++curLine_;
        }
    }

    LineList& lines_;
    int curLine_ = 0;
    bool pendingCr_ = false;
};

class NullDevice final : public TextDevice {
public:
    int open(TextFile& file, OpenKind kind) override {
        if (kind == OpenKind::Reset) {
            return -1;
        }
        file.setMode(FileMode::Output);
        // Writes are accepted and dropped.
        return 0;
    }
    int flush(TextFile&, std::string_view) override { return 0; }
    int close(TextFile& file) override {
        file.setMode(FileMode::Closed);
        return 0;
    }
    bool readLine(TextFile&, std::string&) override { return false; }
    bool atEnd(TextFile&) override { return true; }
    int erase(TextFile&) override { return kAccessDenied; }
};

} // namespace

void VectorLines::set(int index, const std::string& line) {
    // at() throws std::out_of_range for a bad index, before onChange would run.
    lines.at(index) = line;
    if (onChange) {
        onChange();
    }
}

void VectorLines::add(const std::string& line) {
    lines.push_back(line);
    if (onChange) {
        onChange();
    }
}

void VectorLines::clear() {
    lines.clear();
    if (onChange) {
        onChange();
    }
}

void AssignLines(TextFile& file, LineList& lines) {
    file.assignDevice(std::make_unique<LinesDevice>(lines));
}

void AssignNull(TextFile& file) { file.assignDevice(std::make_unique<NullDevice>()); }

TextFile& StdOut() {
    // The function-local static is set up once: the file is bound to the null device and opened,
    // so output before any redirect is dropped.
    static TextFile& output = []() -> TextFile& {
        static TextFile file;
        AssignNull(file);
        file.rewrite();
        return file;
    }();
    return output;
}

namespace {

LineList*& boundLines() {
    // The list is not owned; it must outlive its binding, since the device holds a reference to it
    // too.
    static LineList* lines = nullptr;
    return lines;
}

} // namespace

void RedirectOutput(LineList* lines) {
    boundLines() = lines;
    TextFile& out = StdOut();
    if (lines != nullptr) {
        AssignLines(out, *lines);
    } else {
        AssignNull(out);
    }
    out.openOrThrow(OpenKind::Rewrite);
}

void OutputWaiting() {
    // Nothing is done while output goes to the null device.
    if (LineList* lines = boundLines()) {
        lines->waiting();
    }
}

} // namespace host
