// The layout of the listing that the expander writes at the head of the result file: the head
// lines, the vertical signal-name header, the state entries and the row echoes.
#pragma once

#include "pipeline/ExpanderModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace pipeline {

/// Blanks in front up to `width`; a longer text keeps only its first `width` characters.
std::string PadLeft(std::string_view text, int width);
/// "00" .. "99".
std::string TwoDigitText(int n);
/// "Thursday December 17, 2026; 09:05" (weekday 0 = Sunday).
std::string DateLineText(int year, int month, int day, int weekday, int hour, int minute);

/// The title line without its date.
inline constexpr std::string_view kTitleLineStart = "TAVROLO  LOGIC MINIMIZER           ";
std::string InputFileLine(const ExpanderOptions& options);
std::string StateEntryLine(std::string_view symbol, std::string_view code);
std::string UsingLine(std::string_view flipFlopKind);

/// Rulers and name rows; the name columns must already hold the generated names.
std::vector<std::string> TableHeaderLines(const ExpanderTable& table, bool equations);

/// A stored row in the right-hand layout of a state echo (or the plain layout of a function row).
std::string ReEchoLine(const ExpanderTable& table, const handover::Term& row);

/// Vector characters as shown in an echo: a missing one (code 0) as a blank.
std::string VisibleChars(std::string_view chars);

} // namespace pipeline
