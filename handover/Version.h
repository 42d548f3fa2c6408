// The program's version, as the listing's banner, the generated-by line of the result files and
// the windows show it.
#pragma once

#include <string_view>

namespace handover {

inline constexpr std::string_view kVersion = "4.61";

} // namespace handover
