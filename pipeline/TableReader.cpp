#include "pipeline/TableReader.h"

#include "host/Dos.h"
#include "host/FailureCause.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"
#include "pipeline/ExpanderListing.h"
#include "pipeline/StateCodes.h"
#include "pipeline/TableRows.h"

#include <algorithm>
#include <optional>

namespace pipeline {
namespace {

enum class LineKind { Empty, Comment, Data };

/// Thrown inside the reader to stop at a fault; never leaves it.
struct Stop {};

class Reader {
public:
    Reader(ExpanderRun& run, host::TextFile& in, host::TextFile& out)
        : run_(run), t_(run.table), o_(run.options), in_(in), out_(out) {}

    void read();

private:
    void readLine() {
        // The whole line, so that a cut that loses part of a table can be told from one that
        // only loses blanks or a comment.
        std::string whole = in_.readWholeLine();
        if (atStart_) {
            host::DropByteOrderMark(whole);
        }
        atStart_ = false;
        line_ = host::cutShort(whole);
        lineCut_ = whole.size() > line_.size() &&
                   std::any_of(whole.begin() + static_cast<long>(line_.size()), whole.end(),
                               [](char c) { return !host::isSeparator(c); });
        // A NUL byte would pass for the end of the line and hide what follows it.
        std::replace(line_.begin(), line_.end(), '\0', '?');
        token_ = host::UpperStr(run_.tokens.FirstToken(line_));
        if (token_.empty()) {
            kind_ = LineKind::Empty;
        } else if (token_[0] == '"' || token_[0] == '#') {
            kind_ = LineKind::Comment;
        } else {
            kind_ = LineKind::Data;
        }
    }

    /// Reads up to the next data line or the end of the file; `passed` sees each comment line.
    template <class OnComment> void skip(OnComment passed) {
        do {
            readLine();
            if (kind_ == LineKind::Comment) {
                passed(line_);
            }
        } while (kind_ != LineKind::Data && !in_.eof());
    }

    // Reporting writes: a failure stays in the file's I/O result for the close to find, and no
    // line is tried after it, so the listing is not patched behind a gap.
    void toResult(const std::string& text) {
        if (out_.peekIoResult() == 0) {
            out_.tryWriteLine(text);
        }
    }
    void toBoth(const std::string& text) {
        host::consoleLine(text);
        toResult(text);
    }
    [[noreturn]] void stop(const std::string& message) {
        toBoth(message);
        throw Stop{};
    }

    /// A header, state or row line whose table text went past the line length. Header lines are
    /// read as words, which only a word beginning with '"' or '#' ends; rows and state lines as
    /// vector characters, which any '"' or '#' ends.
    void refuseCutLine(bool readAsWords = false) {
        if (lineCut_ && !(readAsWords ? hasCommentWord(line_) : hasCommentChar(line_))) {
            stop("LINE LONGER THAN " + std::to_string(host::kMaxShortText) + " CHARACTERS");
        }
    }
    static bool hasCommentChar(const std::string& line) {
        return line.find_first_of("\"#") != std::string::npos;
    }
    static bool hasCommentWord(const std::string& line) {
        host::Tokenizer words;
        for (std::string token = words.FirstToken(line); !token.empty();
             token = words.NextToken(line)) {
            if (token[0] == '"' || token[0] == '#') {
                return true;
            }
        }
        return false;
    }

    /// skip, remembering the first comment passed as the header caption.
    void skipToCaptionedLine() {
        headerCaption_.reset();
        skip([&](const std::string& comment) {
            if (!headerCaption_) {
                headerCaption_ = comment;
            }
        });
    }

    void readHeader();
    void readStateSection();
    std::string askFlipFlopKind();
    void checkLimits();
    void readRows();

    ExpanderRun& run_;
    ExpanderTable& t_;
    bool atStart_ = true;
    const ExpanderOptions& o_;
    host::TextFile& in_;
    host::TextFile& out_;
    std::string line_;
    std::string token_;
    LineKind kind_ = LineKind::Empty;
    bool lineCut_ = false;
    std::optional<std::string> headerCaption_;
    std::vector<StateEntry> states_;
};

void appendNames(host::Tokenizer& tokens, const std::string& line,
                 std::array<std::string, kMaxColumns + 1>& names, int& count) {
    for (std::string word = tokens.NextWord(line); !word.empty(); word = tokens.NextWord(line)) {
        ++count;
        if (count <= kMaxColumns) {
            names[count] = host::UpperStr(word);
        }
    }
}

void Reader::read() {
    std::optional<std::string> headCaption;
    skip([&](const std::string& comment) {
        if (!headCaption) {
            headCaption = comment;
        }
    });
    if (token_ != "TABLE") {
        stop("NO TAVROLO INPUT FILE");
    }
    t_.TableTitle = host::UpperStr(run_.tokens.NextWord(line_));

    std::int32_t year, month, day, weekday, hour, minute;
    host::GetDateTime(year, month, day, weekday, hour, minute);
    toResult(std::string(kTitleLineStart) + DateLineText(year, month, day, weekday, hour, minute));
    toResult(InputFileLine(o_));
    if (headCaption) {
        toResult(*headCaption);
    }
    toResult("");

    readHeader();
    t_.HasStates = false;
    t_.StateVarCount = 0;
    t_.ExcitationCount = 0;
    if (token_ == "STATES") {
        readStateSection();
    }
    checkLimits();
    // Two signals of one name would become one signal, or one name declared twice, in every
    // result.
    if (const std::vector<std::string> lines = CheckDuplicateNames(t_); !lines.empty()) {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            toBoth(lines[i]);
        }
        stop(lines.back());
    }
    toBoth("");
    NameGeneratedColumns(t_, o_.NodeExt);
    toBoth(t_.HasStates ? "STATE TRANSITION AND EXCITATION TABLES" : "FUNCTION TABLE");
    toBoth("");
    for (const std::string& line : TableHeaderLines(t_, o_.OptionE)) {
        toBoth(line);
    }
    if (headerCaption_) {
        toResult(*headerCaption_);
    }
    readRows();
}

void Reader::readHeader() {
    t_.UserInputCount = 0;
    t_.UserOutputCount = 0;
    while (true) {
        skipToCaptionedLine();
        if (in_.eof()) {
            stop("END LINE MISSING");
        }
        if (token_ == "INPUT" || token_ == "OUTPUT") {
            refuseCutLine(true);
        }
        if (token_ == "INPUT") {
            appendNames(run_.tokens, line_, t_.InNames, t_.UserInputCount);
        } else if (token_ == "OUTPUT") {
            appendNames(run_.tokens, line_, t_.OutNames, t_.UserOutputCount);
        } else {
            return;
        }
    }
}

std::string Reader::askFlipFlopKind() {
    while (true) {
        host::consoleWrite("ENTER FLIPFLOP TYPE (D,T,JK,SR) > ");
        const std::string answer = host::AskLine();
        host::consoleLine(answer);
        const std::string kind = host::UpperStr(answer);
        if (isFlipFlopKind(kind)) {
            return kind;
        }
        // A closed dialog (or the end of a script's answers) gives an empty line: asking again
        // would never end.
        if (answer.empty()) {
            stop("ILLEGAL FLIPFLOP TYPE");
        }
    }
}

void Reader::readStateSection() {
    t_.HasStates = true;
    const std::string word = host::UpperStr(o_.FlipFlopWord);
    if (isFlipFlopKind(word)) {
        t_.FlipFlopKind = word;
    } else if (!word.empty()) {
        stop("ILLEGAL FLIPFLOP TYPE");
    } else {
        t_.FlipFlopKind = askFlipFlopKind();
    }
    toResult(UsingLine(t_.FlipFlopKind));
    if (headerCaption_) {
        toResult(*headerCaption_);
    }
    toResult("");

    states_.clear();
    while (true) {
        skip([&](const std::string& comment) { toResult(comment); });
        if (in_.eof()) {
            stop("END LINE MISSING");
        }
        if (token_ == "END") {
            break;
        }
        refuseCutLine();
        std::string code;
        for (char c = run_.tokens.NextVectorChar(line_); c != '\0';
             c = run_.tokens.NextVectorChar(line_)) {
            code += c;
        }
        const StateLineCheck check = AddStateLine(states_, t_, token_, code);
        for (std::size_t i = 0; i < check.lines.size(); ++i) {
            if (check.fault && i + 1 == check.lines.size()) {
                stop(check.lines[i]);
            }
            toBoth(check.lines[i]);
        }
    }

    // Like a function table, a state table shows the first comment before its rows under the
    // header.
    skipToCaptionedLine();
    if (in_.eof()) {
        stop("END LINE MISSING");
    }
    if (t_.FlipFlopKind == "JK" || t_.FlipFlopKind == "SR") {
        t_.ExcitationCount = 2 * t_.StateVarCount;
    }
    bool fatal = false;
    for (const std::string& message : CheckSignalNames(t_, fatal, o_.NodeExt)) {
        host::consoleLine(message);
    }
    if (fatal) {
        throw Stop{};
    }
}

void Reader::checkLimits() {
    if (t_.inputColumns() > kMaxColumns || t_.outputColumns() > kMaxColumns) {
        stop("MORE THAN " + std::to_string(kMaxColumns) + " INPUTS OR OUTPUTS");
    }
    if (o_.OptionE && t_.inputColumns() + t_.outputColumns() > kMaxEquationVariables) {
        stop("EQUATIONS OUTPUT IS INCOMPATIBLE WITH MORE THAN " +
             std::to_string(kMaxEquationVariables) + " VARIABLES");
    }
}

void Reader::readRows() {
    t_.Rows.clear();
    while (true) {
        if (t_.RowCount() >= kMaxRows) {
            stop("CAN'T HANDLE MORE THAN " + std::to_string(kMaxRows) + " INPUT TERMS");
        }
        refuseCutLine();
        RowReading r = t_.HasStates ? ReadStateRow(line_, t_, states_)
                                    : ReadFunctionRow(line_, t_.UserInputCount, t_.UserOutputCount);
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            if (r.fault && i + 1 == r.lines.size()) {
                stop(r.lines[i]);
            }
            toBoth(r.lines[i]);
        }
        if (const int k = FindConflict(t_.Rows, r.row); k >= 0) {
            toBoth(ConflictLine(t_.RowCount() + 1, k + 1));
            stop(ReEchoLine(t_, t_.Rows[k]));
        }
        std::replace(r.row.input.begin(), r.row.input.end(), '.', '-');
        t_.Rows.push_back(std::move(r.row));

        skip([&](const std::string& comment) { toResult(comment); });
        if (in_.eof() && token_ != "END") {
            stop("END LINE MISSING");
        }
        if (token_ == "END") {
            return;
        }
    }
}

} // namespace

void ReadTableFile(ExpanderRun& run, host::TextFile& tableFile, host::TextFile& resultFile) {
    const ExpanderOptions& o = run.options;
    if (!host::OpenForReading(tableFile, o.TableFileName)) {
        tableFile.ioResult();
        host::consoleLine(
            host::WithCause("FATAL ERROR: UNABLE TO OPEN TABLE FILE " + o.TableFileName,
                            host::ReadFailureCause(o.TableFileName)));
        run.FatalError = true;
        return;
    }
    // The result file is replaced only at the end, but one that cannot be replaced is found now.
    // The listing goes to a file of this run's own, never through a link left under its name.
    const std::string& out = o.WorkFileName.empty() ? o.ResultFileName : o.WorkFileName;
    if (!o.WorkFileName.empty()) {
        host::EraseTempFile(resultFile, out);
    }
    if (!host::CanReplaceFile(o.ResultFileName) || !host::OpenForWriting(resultFile, out)) {
        const int failure = resultFile.ioResult();
        host::consoleLine(
            host::WithCause("FATAL ERROR: UNABLE TO OPEN OUTPUTFILE " + o.ResultFileName,
                            host::WriteFailureCause(out, failure)));
        run.FatalError = true;
        host::CloseLoggedFile(tableFile);
        return;
    }
    try {
        Reader(run, tableFile, resultFile).read();
    } catch (const Stop&) {
        run.FatalError = true;
        host::CloseLoggedFile(resultFile);
        host::CloseLoggedFile(tableFile);
        return;
    }
    host::consoleLine();
    // A failed write of the listing is kept for the close to report.
    tableFile.ioResult();
    host::CloseLoggedFile(resultFile);
    const bool resultClosed = resultFile.ioResult() == 0;
    host::CloseLoggedFile(tableFile);
    const bool tableClosed = tableFile.ioResult() == 0;
    if (!resultClosed || !tableClosed) {
        host::consoleLine("DISK READ OR WRITE ERROR");
        run.FatalError = true;
    }
}

} // namespace pipeline
