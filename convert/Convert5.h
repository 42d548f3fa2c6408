// The JEDEC converter, which only says it is not implemented.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert5 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert5Initialization();

} // namespace convert
