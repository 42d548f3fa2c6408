// The one text-file model of every tool: a name, a mode, a 128-character write buffer handed to a
// replaceable device, and a pending I/O result. Each operation comes in a raising form (throws
// IoError, which ends the tool through the tool host) or a reporting form (records the I/O result).
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::size_t kTextBufferSize = 128;
inline constexpr std::size_t kMaxFileName = 259;
inline constexpr char kEndOfFileChar = 26;

// Error codes as the tools know them.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotAssigned = 102;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;

/// A failed raising file operation.
class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& fileName);
    int code() const { return code_; }

private:
    int code_;
};

enum class FileMode { Closed, Input, Output };
enum class OpenKind { Reset, Rewrite, Append };

class TextFile;

/// What a text file's data goes to. Each operation returns 0 or an error code.
class TextDevice {
public:
    virtual ~TextDevice() = default;
    virtual int open(TextFile& file, OpenKind kind) = 0;
    /// Hands the buffered characters on (buffer full, end of a write statement).
    virtual int flush(TextFile& file, std::string_view text) = 0;
    virtual int close(TextFile& file) = 0;
    /// Reads one line (without its line end) at the read position; false at the end of the data.
    virtual bool readLine(TextFile& file, std::string& line) = 0;
    /// True at the end of the data or at the character 26.
    virtual bool atEnd(TextFile& file) = 0;
    virtual int erase(TextFile& file) = 0;
};

class TextFile {
public:
    TextFile();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    /// Binds a disk file name; a file still open is closed first.
    void assign(std::string_view name);
    /// Binds another device; the mode becomes closed, the name empty.
    void assignDevice(std::unique_ptr<TextDevice> device);

    const std::string& name() const { return name_; }
    FileMode mode() const { return mode_; }
    void setMode(FileMode mode) { mode_ = mode; }
    TextDevice* device() const { return device_.get(); }

    // Reporting forms: return 0 or the code, which is also recorded as the I/O result.
    int reset();
    int rewrite();
    int append();
    int close();
    int erase();
    bool tryWrite(std::string_view text);
    bool tryWriteLine(std::string_view text = {});

    // Raising forms.
    void openOrThrow(OpenKind kind);
    void closeOrThrow();
    void write(std::string_view text);
    void writeLine(std::string_view text = {});
    /// Reads one line, cut to 255 characters (the rest of the line is skipped).
    std::string readLine();
    /// Reads one line uncut, for readers that must tell when a line is longer than they keep.
    std::string readWholeLine();
    bool eof();

    /// Returns the pending I/O result and resets it to 0.
    int ioResult();
    /// The pending I/O result, left in place.
    int peekIoResult() const { return ioResult_; }
    void recordIoResult(int code) {
        if (code != 0) {
            ioResult_ = code;
        }
    }

private:
    int open(OpenKind kind);
    int writeText(std::string_view text);

    std::string name_;
    FileMode mode_ = FileMode::Closed;
    std::string buffer_;
    std::unique_ptr<TextDevice> device_;
    int ioResult_ = 0;
};

/// The tools' standard output; its device is replaced for each run.
TextFile& StdOut();

/// A write-line to the standard output (raising).
void consoleLine(std::string_view text = {});
/// A write to the standard output without a line end (raising).
void consoleWrite(std::string_view text);

} // namespace host
