#include "convert/Convert1.h"

namespace convert {

void TConvert1::Main() {}

void Convert1Initialization() {}

} // namespace convert
