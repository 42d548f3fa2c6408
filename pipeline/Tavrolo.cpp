#include "pipeline/Tavrolo.h"

namespace pipeline {

void TTavrolo::Main() {}

void TavroloInitialization() {}

} // namespace pipeline
