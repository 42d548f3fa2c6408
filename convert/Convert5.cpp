#include "convert/Convert5.h"

namespace convert {

void TConvert5::Main() {}

void Convert5Initialization() {}

} // namespace convert
