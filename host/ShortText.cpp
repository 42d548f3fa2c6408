/*
 * Builds the tools' short strings: each function joins or copies its input in full and then keeps
 * at most maxLength bytes, so anything past the limit is lost from the end.
 */
#include "host/ShortText.h"

namespace host {

std::string cutShort(std::string_view text, std::size_t maxLength) {
    return std::string(text.substr(0, maxLength));
}

std::string CharPlusStr(char c, std::string_view s, std::size_t maxLength) {
    std::string joined(1, c);
    joined.append(s);
    return cutShort(joined, maxLength);
}

std::string StrPlusStr(std::string_view a, std::string_view b, std::size_t maxLength) {
    std::string joined(a);
    joined.append(b);
    return cutShort(joined, maxLength);
}

std::string StrPlusChar(std::string_view s, char c, std::size_t maxLength) {
    std::string joined(s);
    joined.push_back(c);
    return cutShort(joined, maxLength);
}

std::string UpperStr(std::string_view s, std::size_t maxLength) {
    // The string is cut before upper-casing, so at most maxLength bytes are touched.
    std::string upper = cutShort(s, maxLength);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

} // namespace host
