// The file routines every tool shares (opening keeps the running tool's open-file list right,
// erasing never fails) and the tokenizer of the tools' line formats.
#pragma once

#include "host/TextFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

bool OpenForReading(TextFile& file, std::string_view name);
bool OpenForWriting(TextFile& file, std::string_view name);
bool OpenForAppend(TextFile& file, std::string_view name);

/// Removes a temporary file whether or not it exists; only debug lines tell what happened.
void EraseTempFile(TextFile& file, std::string_view name);

/// Blank, tab, ',', ';' and '|'.
bool isSeparator(char c);

/// The words of a line of any length, split at the separators; no word is a comment here.
std::vector<std::string> WholeLineWords(std::string_view line);

/// Removes the UTF-8 byte-order mark that some editors put in front of a table file's first
/// line; it is no part of the table, and every reader of the table must agree on that.
void DropByteOrderMark(std::string& firstLine);

/// A tool's scan over one line. Each tool keeps its own.
class Tokenizer {
public:
    int ScanPos = 1;

    std::string FirstToken(std::string_view line);
    std::string NextToken(std::string_view line);
    /// NextToken, but a token starting with '"' or '#' (a comment) gives the empty word.
    std::string NextWord(std::string_view line);
    char FirstVectorChar(std::string_view line);
    /// The next non-separator character, or '\0' at the end of the line or at a comment.
    char NextVectorChar(std::string_view line);
};

} // namespace host
