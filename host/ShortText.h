// Short text: the tools' strings of at most 255 eight-bit characters.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline constexpr std::size_t kMaxShortText = 255;

/// The first 255 characters of text.
std::string cutShort(std::string_view text, std::size_t maxLength = kMaxShortText);

std::string CharPlusStr(char c, std::string_view s, std::size_t maxLength = kMaxShortText);
std::string StrPlusStr(std::string_view a, std::string_view b,
                       std::size_t maxLength = kMaxShortText);
std::string StrPlusChar(std::string_view s, char c, std::size_t maxLength = kMaxShortText);

/// 'a'..'z' become 'A'..'Z'; every other byte is left as it is.
std::string UpperStr(std::string_view s, std::size_t maxLength = kMaxShortText);

} // namespace host
