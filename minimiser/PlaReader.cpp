/*
 * Reads PLA text line by line into a PlaFile. Text after '#' is cut off, and each line is split
 * into words. Directive lines set the counts, the type and the phase; every other line is row
 * text. A row may be spread over several words and lines, and its characters gather in `pending`
 * until there are inputs plus outputs of them. addRow then turns the row into one cube for each of
 * the on, don't-care and off covers that its output characters name. The cube space is built once,
 * at the first row or at the end, so .i, .o and .type are refused after it.
 */
#include "minimiser/PlaReader.h"

#include <charconv>
#include <istream>

namespace minimiser {
namespace {

// Generous limits that keep a broken header from asking for absurd memory.
constexpr int kMaxInputs = 4096;
constexpr int kMaxOutputs = 4096;

// '|' separates words just as whitespace does, so a row may be written as "01-|10".
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '|' || c == '\r' || c == '\f' || c == '\v';
}

// Runs of separators are skipped, so no empty word is ever produced: "  01 | 1 " gives "01" and
// "1".
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i]))
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

// words[0] is the directive itself, used in messages. The number must be the whole of words[1], at
// least 0 and at most limit, so "12x" fails for its trailing text.
int parseCount(const std::vector<std::string>& words, int lineNo, int limit) {
    if (words.size() < 2)
        throw PlaFormatError(lineNo, words[0] + " without a number");
    const std::string& text = words[1];
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw PlaFormatError(lineNo, words[0] + " with a bad number '" + text + "'");
    if (value > limit)
        throw PlaFormatError(lineNo, words[0] + " " + text + " exceeds the limit of " +
                                         std::to_string(limit));
    return value;
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

class Reader {
public:
    explicit Reader(std::istream& in) : in(in) {}

    PlaFile read() {
        std::string line;
        bool ended = false;
        // Reading stops at .e or .end, or after the line holding the end mark; nothing past either
        // is read.
        while (!ended && nextLine(line)) {
            std::size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.resize(hash);
            std::vector<std::string> words = tokens(line);
            if (words.empty())
                continue;
            // A directive is taken only between rows: a '.' word while a row is still gathering
            // means that row was cut short.
            if (words[0][0] == '.' && pending.empty())
                ended = directive(words);
            else if (words[0][0] == '.')
                throw PlaFormatError(lineNo, "row ends before its " + std::to_string(rowLength()) +
                                                 " characters are complete");
            else
                rowText(words);
        }
        if (!pending.empty())
            throw PlaFormatError(lineNo, "file ends inside a row");
        // These checks come after the loop, so the header lines may come in any order before the
        // first row.
        if (inputs < 0)
            throw PlaFormatError(lineNo, "missing .i");
        if (outputs < 0)
            throw PlaFormatError(lineNo, "missing .o");
        // A file with a header but no rows still gets empty covers of the right space.
        if (!started)
            start();
        return std::move(file);
    }

private:
    bool nextLine(std::string& line) {
        if (atEnd || !std::getline(in, line))
            return false;
        ++lineNo;
        std::size_t eof = line.find('\x1a'); // the old end-of-file mark
        // The text before the mark is still returned as a line, and atEnd makes the next call
        // return false.
        if (eof != std::string::npos) {
            line.resize(eof);
            atEnd = true;
        }
        return true;
    }

    int rowLength() const { return inputs + outputs; }

    /// Returns true at the end mark.
    bool directive(const std::vector<std::string>& words) {
        std::string key = lowered(words[0]);
        if (key == ".e" || key == ".end")
            return true;
        if (key == ".i" || key == ".o") {
            if (started)
                throw PlaFormatError(lineNo, key + " after the first row");
            int& target = key == ".i" ? inputs : outputs;
            int value = parseCount(words, lineNo, key == ".i" ? kMaxInputs : kMaxOutputs);
            // Repeating .i or .o with the same number is accepted.
            if (target >= 0 && target != value)
                throw PlaFormatError(lineNo, key + " given twice with different numbers");
            target = value;
        } else if (key == ".p") {
            // The term count is informative only.
        } else if (key == ".type") {
            if (started)
                throw PlaFormatError(lineNo, ".type after the first row");
            std::string type = words.size() > 1 ? lowered(words[1]) : std::string();
            // Without a .type line the PlaFile defaults hold: don't-care rows are kept and off
            // rows are dropped.
            if (type == "f") {
                file.hasDc = false, file.hasOff = false;
            } else if (type == "fd") {
                file.hasDc = true, file.hasOff = false;
            } else if (type == "fr") {
                file.hasDc = false, file.hasOff = true;
            } else if (type == "fdr") {
                file.hasDc = true, file.hasOff = true;
            } else {
                throw PlaFormatError(lineNo, "unknown .type '" +
                                                 (words.size() > 1 ? words[1] : "") +
                                                 "' (f, fd, fr or fdr expected)");
            }
        } else if (key == ".phase") {
            if (outputs < 0)
                throw PlaFormatError(lineNo, ".phase before .o");
            std::string phase = words.size() > 1 ? words[1] : std::string();
            // The phase must be a single word of exactly one '0' or '1' per output.
            if (static_cast<int>(phase.size()) != outputs ||
                phase.find_first_not_of("01") != std::string::npos)
                throw PlaFormatError(lineNo, ".phase needs " + std::to_string(outputs) +
                                                 " characters '0' or '1'");
            file.phase = phase;
        } else if (key == ".mv" || key == ".kiss" || key == ".symbolic" ||
                   key == ".symbolic-output" || key == ".pair") {
            throw PlaFormatError(lineNo, key + " (multiple-valued variables) is not supported");
        }
        // Other keywords (.ilb, .ob, .label, ...) only name things.
        return false;
    }

    // The three covers take their width from the space, so this runs only once, guarded by
    // `started`.
    void start() {
        started = true;
        file.space = CubeSpace(inputs, outputs);
        file.on = Cover(file.space.words);
        file.dc = Cover(file.space.words);
        file.off = Cover(file.space.words);
    }

    void rowText(const std::vector<std::string>& words) {
        // Some files in the wild carry a bare title line before their header.
        if (!started && (inputs < 0 || outputs < 0)) {
            bool rowLike = true;
            for (const std::string& w : words)
                if (w.find_first_not_of("01-~24") != std::string::npos)
                    rowLike = false;
            if (!rowLike)
                return;
        }
        if (inputs < 0)
            throw PlaFormatError(lineNo, "row before .i");
        if (outputs < 0)
            throw PlaFormatError(lineNo, "row before .o");
        if (!started)
            start();
        std::size_t count = 0;
        for (const std::string& w : words)
            count += w.size();
        // A row that starts on this line and is laid out in parts must be complete here,
        // unless its first part is the whole input part (the outputs may go on below).
        if (pending.empty() && words.size() > 1 && static_cast<int>(count) != rowLength() &&
            (static_cast<int>(words[0].size()) != inputs || static_cast<int>(count) > rowLength()))
            throw PlaFormatError(lineNo, "row has " + std::to_string(count) +
                                             " characters instead of " +
                                             std::to_string(rowLength()));
        if (pending.empty())
            rowStart = lineNo;
        for (const std::string& w : words)
            pending += w;
        // The check runs on the gathered text, so characters beyond the row length are caught even
        // when they arrive on a later line.
        if (static_cast<int>(pending.size()) > rowLength())
            throw PlaFormatError(lineNo, "row has " + std::to_string(pending.size()) +
                                             " characters instead of " +
                                             std::to_string(rowLength()));
        if (static_cast<int>(pending.size()) == rowLength()) {
            addRow(pending);
            pending.clear();
        }
    }

    void addRow(const std::string& row) {
        const CubeSpace& s = file.space;
        std::vector<Word> cube(s.words, 0);
        setInputUniversal(s, cube.data());
        for (int v = 0; v < inputs; ++v) {
            char c = row[v];
            // '2' is an old way of writing '-' that files in the wild still use.
            int value = c == '0' ? 1 : c == '1' ? 2 : (c == '-' || c == '2') ? 3 : 0;
            if (value == 0)
                throw PlaFormatError(lineNo, std::string("character '") + c +
                                                 "' in the input part (0, 1, - or 2 expected)");
            setVar(cube.data(), v, value);
        }
        std::vector<Word> onBits(s.outWords, 0), dcBits(s.outWords, 0), offBits(s.outWords, 0);
        for (int j = 0; j < outputs; ++j) {
            char c = row[inputs + j];
            // '1' and '4' go to the on set, '0' to the off set, and '-' and '2' to the don't-care
            // set. '~' goes to none of them.
            if (c == '1' || c == '4')
                setOutput(onBits.data(), j);
            else if (c == '0')
                setOutput(offBits.data(), j);
            else if (c == '-' || c == '2')
                setOutput(dcBits.data(), j);
            else if (c != '~')
                throw PlaFormatError(lineNo, std::string("character '") + c +
                                                 "' in the output part (1, 4, 0, -, 2 or ~ "
                                                 "expected)");
        }
        // A cube is added to a cover only when it names some output there. Its recorded line is
        // rowStart, the line where the row began, not the line where it ended.
        auto put = [&](Cover& cover, const std::vector<Word>& bits, std::vector<int>* lines) {
            if (!anyBits(bits.data(), s.outWords))
                return;
            Word* c = cover.add();
            for (int w = 0; w < s.inWords; ++w)
                c[w] = cube[w];
            for (int w = 0; w < s.outWords; ++w)
                c[s.inWords + w] = bits[w];
            if (lines)
                lines->push_back(rowStart);
        };
        put(file.on, onBits, &file.onLine);
        // The don't-care and off bits are always decoded, but they become cubes only when the type
        // names those sets.
        if (file.hasDc)
            put(file.dc, dcBits, nullptr);
        if (file.hasOff)
            put(file.off, offBits, &file.offLine);
    }

    std::istream& in;
    PlaFile file;
    int lineNo = 0;
    int rowStart = 0;
    int inputs = -1;
    int outputs = -1;
    bool started = false;
    bool atEnd = false;
    std::string pending;
};

} // namespace

// A fresh Reader holds all the state of one read, so each call starts from a clean state.
PlaFile readPla(std::istream& in) {
    return Reader(in).read();
}

} // namespace minimiser
