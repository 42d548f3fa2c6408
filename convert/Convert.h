// The converter dispatcher: runs the converter of the chosen output format.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void ConvertInitialization();

} // namespace convert
