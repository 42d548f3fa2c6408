// Small expander tables for the unit tests: names filled in, counts set from them.
#pragma once

#include "pipeline/ExpanderModel.h"

#include <string>
#include <vector>

namespace expandertest {

/// A function table with these input and output names (columns numbered from 1).
inline pipeline::ExpanderTable namedTable(const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& outputs) {
    pipeline::ExpanderTable t;
    t.UserInputCount = static_cast<int>(inputs.size());
    t.UserOutputCount = static_cast<int>(outputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        t.InNames[i + 1] = inputs[i];
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        t.OutNames[i + 1] = outputs[i];
    }
    return t;
}

} // namespace expandertest
