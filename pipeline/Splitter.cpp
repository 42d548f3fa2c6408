#include "pipeline/Splitter.h"

namespace pipeline {

void TSplitter::Main() {}

void SplitterInitialization() {}

} // namespace pipeline
