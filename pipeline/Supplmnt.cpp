#include "pipeline/Supplmnt.h"

namespace pipeline {

void TSUPPLMNT::Main() {}

void SupplmntInitialization() {}

} // namespace pipeline
