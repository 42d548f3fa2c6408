#include "pipeline/MoorChk.h"

namespace pipeline {

void TMOOR_CHK::Main() {}

void MoorChkInitialization() {}

} // namespace pipeline
