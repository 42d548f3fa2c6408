#include "pipeline/MoorCmb.h"

namespace pipeline {

void TMOOR_CMB::Main() {}

void MoorCmbInitialization() {}

} // namespace pipeline
