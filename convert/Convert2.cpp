#include "convert/Convert2.h"

namespace convert {

void TConvert2::Main() {}

void Convert2Initialization() {}

} // namespace convert
