/*
 * Serves every tool's text files: each TextFile starts with an in-file disk device, which loads a
 * whole file into memory when it is opened for reading and writes through a stdio stream over a
 * descriptor that has been checked before anything in it is changed. TextFile keeps the name, mode
 * and pending I/O result, buffers written characters and hands them to its device both when the
 * 128-character buffer fills and at the end of each write. The usual order is assign (or
 * assignDevice), then reset, rewrite or append, then reads or writes, then close. Reporting forms
 * record the device's code, and raising forms throw IoError with it.
 */
#include "host/TextFile.h"

#include "host/PathCase.h"
#include "host/ShortText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// Maps errno to the tools' codes; anything unlisted becomes kDiskReadError, even on a write. For
// example, ENOSPC gives 101 and ENOTDIR gives 3.
int codeFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
        return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskWriteError;
    default:
        return kDiskReadError;
    }
}

// Read-only as the tools' file system knows it: the owner may not write. Checked by hand, because
// the owner's permission bits do not bind a privileged process.
bool isReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// lstat, so a dangling symbolic link still counts as an existing entry and is not judged by its
// folder.
bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

/// Whether a new file may be made in the folder of `path`, by the same rule as for files.
bool folderWritable(const std::string& path) {
    // The folder keeps its trailing slash: "a/b.txt" gives "a/", and a bare "b.txt" gives ".".
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st {};
    // A folder that cannot be stat'ed is not refused here, so the open below reports the real
    // error.
    return ::stat(folder.c_str(), &st) != 0 || !isReadOnly(st);
}

/// A file on disk. Reading loads the whole file at open: the tools' files are small, and the
/// character 26 then simply ends the data.
class DiskDevice final : public TextDevice {
public:
    ~DiskDevice() override {
        if (out_ != nullptr) {
            std::fclose(out_);
        }
    }

    // An empty name is refused before any path lookup. Reset reads the whole file at once, while
    // Append needs a file that already exists.
    int open(TextFile& file, OpenKind kind) override {
        if (file.name().empty()) {
            return kFileNotFound;
        }
        if (kind == OpenKind::Reset) {
            return load(resolveExisting(file.name()));
        }
        std::string path = kind == OpenKind::Append ? resolveExisting(file.name())
                                                    : resolveForWriting(file.name());
        if (kind == OpenKind::Append && !fileExists(path)) {
            return kFileNotFound;
        }
        // A new file in a read-only folder is refused before O_CREAT could make it.
        if (kind == OpenKind::Rewrite && !entryExists(path) && !folderWritable(path)) {
            return kAccessDenied;
        }
        // Opened without truncating, so that a read-only file is refused before it is emptied,
        // and without waiting, so that a fifo under the name cannot hold the run.
        const int flags =
            O_WRONLY | O_CLOEXEC | O_NONBLOCK | (kind == OpenKind::Append ? O_APPEND : O_CREAT);
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) {
            return codeFromErrno(errno);
        }
        struct stat st {};
        // Pipes and sockets are refused. O_NONBLOCK is cleared again once the target is known, so
        // later writes block normally.
        if (::fstat(fd, &st) != 0 || isReadOnly(st) || S_ISFIFO(st.st_mode) ||
            S_ISSOCK(st.st_mode) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return kAccessDenied;
        }
        // Only regular files are emptied, so a character device under the name is written without
        // truncation.
        if (kind == OpenKind::Rewrite && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
            const int err = errno;
            ::close(fd);
            return codeFromErrno(err);
        }
        // fdopen does not truncate, so "wb" here keeps the earlier ftruncate as the only emptying
        // step.
        out_ = ::fdopen(fd, kind == OpenKind::Append ? "ab" : "wb");
        if (out_ == nullptr) {
            const int err = errno;
            ::close(fd);
            return codeFromErrno(err);
        }
        return 0;
    }

    // Each flush also calls fflush, so the text reaches the system at every buffer-full and at the
    // end of every write statement.
    int flush(TextFile&, std::string_view text) override {
        if (out_ == nullptr) {
            return kFileNotOpen;
        }
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
            return codeFromErrno(errno);
        }
        if (std::fflush(out_) != 0) {
            return codeFromErrno(errno);
        }
        return 0;
    }

    // Clears read data as well, so one close serves both input and output. A file opened only for
    // reading has no stream and always closes with 0.
    int close(TextFile&) override {
        data_.clear();
        pos_ = 0;
        if (out_ == nullptr) {
            return 0;
        }
        const int rc = std::fclose(out_);
        out_ = nullptr;
        return rc == 0 ? 0 : codeFromErrno(errno);
    }

    // Example: data "a\r\nb" yields "a", then "b", then false. Data "a\n" yields only "a", because
    // the position then equals the size.
    bool readLine(TextFile&, std::string& line) override {
        line.clear();
        if (pos_ >= data_.size()) {
            return false;
        }
        // CR LF, LF and a CR alone each end a line: editors of every system write tables.
        while (pos_ < data_.size()) {
            const char c = data_[pos_++];
            if (c == '\n') {
                break;
            }
            if (c == '\r') {
                if (pos_ < data_.size() && data_[pos_] == '\n') {
                    ++pos_;
                }
                break;
            }
            line.push_back(c);
        }
        return true;
    }

    // The data was already cut at the character 26 in load, so the end of the data marks both
    // ends.
    bool atEnd(TextFile&) override { return pos_ >= data_.size(); }

    int erase(TextFile& file) override {
        std::string path = resolveExisting(file.name());
        // When stat fails, the check is skipped and unlink reports the error, for example ENOENT
        // as kFileNotFound.
        if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && isReadOnly(st)) {
            return kAccessDenied;
        }
        if (::unlink(path.c_str()) != 0) {
            return codeFromErrno(errno);
        }
        return 0;
    }

private:
    int load(const std::string& path) {
        // Without waiting: a fifo would hold the run until something writes to it. Only a
        // regular file is read; a fifo, a device or a directory under the name is refused.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // Telling a missing file from one that exists but will not open lets callers see
            // kFileNotFound or kAccessDenied.
            return fileExists(path) ? kAccessDenied : kFileNotFound;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return kAccessDenied;
        }
        data_.clear();
        char chunk[4096];
        ssize_t n = 0;
        // The read loop retries on EINTR and stops at end of data (0) or at any other error.
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                data_.append(chunk, static_cast<std::size_t>(n));
            }
        }
        const int err = errno;
        ::close(fd);
        if (n < 0) {
            data_.clear();
            return codeFromErrno(err);
        }
        // Example: "ab\x1acd" keeps "ab".
        if (std::size_t stop = data_.find(kEndOfFileChar); stop != std::string::npos) {
            data_.resize(stop);
        }
        pos_ = 0;
        return 0;
    }

    std::string data_;
    std::size_t pos_ = 0;
    std::FILE* out_ = nullptr;
};

} // namespace

// The message carries both the code and the name, for example "I/O error 2 on 'x.txt'".
IoError::IoError(int code, const std::string& fileName)
    : std::runtime_error("I/O error " + std::to_string(code) + " on '" + fileName + "'"),
      code_(code) {}

// Every file starts on a disk device, so assign alone is enough before opening.
TextFile::TextFile() : device_(std::make_unique<DiskDevice>()) {}
TextFile::~TextFile() = default;

void TextFile::assign(std::string_view name) {
    if (mode_ != FileMode::Closed) {
        // Rebinding an open file would leak its handle.
        device_->close(*this);
    }
    name_ = cutShort(name, kMaxFileName);
    mode_ = FileMode::Closed;
    buffer_.clear();
    // A fresh disk device replaces any device set by assignDevice, and also drops the old device's
    // read position.
    device_ = std::make_unique<DiskDevice>();
}

void TextFile::assignDevice(std::unique_ptr<TextDevice> device) {
    name_.clear();
    mode_ = FileMode::Closed;
    buffer_.clear();
    buffer_.reserve(kTextBufferSize);
    device_ = std::move(device);
}

// Reopening an open file first closes it on its device; buffered output is not flushed here.
int TextFile::open(OpenKind kind) {
    if (mode_ != FileMode::Closed) {
        device_->close(*this);
        mode_ = FileMode::Closed;
    }
    buffer_.clear();
    const int rc = device_->open(*this, kind);
    // When the device set a mode itself through setMode, that mode is kept; otherwise Reset gives
    // Input and the other kinds give Output.
    if (rc == 0 && mode_ == FileMode::Closed) {
        mode_ = kind == OpenKind::Reset ? FileMode::Input : FileMode::Output;
    } else if (rc != 0) {
        mode_ = FileMode::Closed;
    }
    recordIoResult(rc);
    return rc;
}

int TextFile::reset() { return open(OpenKind::Reset); }
int TextFile::rewrite() { return open(OpenKind::Rewrite); }
int TextFile::append() { return open(OpenKind::Append); }

// Closing a closed file is an error, kFileNotOpen. An error from the final flush wins over one
// from the device close.
int TextFile::close() {
    if (mode_ == FileMode::Closed) {
        recordIoResult(kFileNotOpen);
        return kFileNotOpen;
    }
    int rc = 0;
    if (mode_ == FileMode::Output && !buffer_.empty()) {
        rc = device_->flush(*this, buffer_);
        buffer_.clear();
    }
    const int closeRc = device_->close(*this);
    mode_ = FileMode::Closed;
    if (rc == 0) {
        rc = closeRc;
    }
    recordIoResult(rc);
    return rc;
}

// Only a closed file can be erased.
int TextFile::erase() {
    if (mode_ != FileMode::Closed) {
        recordIoResult(kAccessDenied);
        return kAccessDenied;
    }
    const int rc = device_->erase(*this);
    recordIoResult(rc);
    return rc;
}

// Example: 300 characters flush as 128, then 128, then the last 44. A failed flush stops the
// write, and the rest of the text is dropped.
int TextFile::writeText(std::string_view text) {
    if (mode_ != FileMode::Output) {
        return mode_ == FileMode::Closed ? kFileNotOpen : kFileNotOpenForOutput;
    }
    for (char c : text) {
        buffer_.push_back(c);
        if (buffer_.size() == kTextBufferSize) {
            std::string full;
            full.swap(buffer_);
            if (int rc = device_->flush(*this, full); rc != 0) {
                return rc;
            }
        }
    }
    if (!buffer_.empty()) {
        std::string rest;
        rest.swap(buffer_);
        return device_->flush(*this, rest);
    }
    return 0;
}

bool TextFile::tryWrite(std::string_view text) {
    const int rc = writeText(text);
    recordIoResult(rc);
    return rc == 0;
}

bool TextFile::tryWriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    return tryWrite(line);
}

// ioResult() clears the code that open recorded, because the failure travels as the exception
// instead.
void TextFile::openOrThrow(OpenKind kind) {
    if (int rc = open(kind); rc != 0) {
        ioResult();
        throw IoError(rc, name_);
    }
}

void TextFile::closeOrThrow() {
    if (int rc = close(); rc != 0) {
        ioResult();
        throw IoError(rc, name_);
    }
}

// Unlike tryWrite, the raising write records no I/O result.
void TextFile::write(std::string_view text) {
    if (int rc = writeText(text); rc != 0) {
        throw IoError(rc, name_);
    }
}

void TextFile::writeLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    write(line);
}

std::string TextFile::readLine() { return cutShort(readWholeLine()); }

std::string TextFile::readWholeLine() {
    if (mode_ != FileMode::Input) {
        throw IoError(mode_ == FileMode::Closed ? kFileNotOpen : kFileNotOpenForInput, name_);
    }
    std::string line;
    device_->readLine(*this, line);
    return line;
}

bool TextFile::eof() {
    if (mode_ != FileMode::Input) {
        // End-of-file on a file being written is always true; on a closed one it is an error.
        if (mode_ == FileMode::Closed) {
            throw IoError(kFileNotOpen, name_);
        }
        return true;
    }
    return device_->atEnd(*this);
}

int TextFile::ioResult() {
    const int rc = ioResult_;
    ioResult_ = 0;
    return rc;
}

// Both go through the raising forms, so a failing standard output throws IoError.
void consoleLine(std::string_view text) { StdOut().writeLine(text); }
void consoleWrite(std::string_view text) { StdOut().write(text); }

} // namespace host
