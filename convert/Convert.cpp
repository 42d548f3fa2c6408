#include "convert/Convert.h"

namespace convert {

void TConvert::Main() {}

void ConvertInitialization() {}

} // namespace convert
