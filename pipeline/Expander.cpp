#include "pipeline/Expander.h"

namespace pipeline {

void TExpander::Main() {}

void ExpanderInitialization() {}

} // namespace pipeline
