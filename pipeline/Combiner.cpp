#include "pipeline/Combiner.h"

namespace pipeline {

void TCombiner::Main() {}

void CombinerInitialization() {}

} // namespace pipeline
