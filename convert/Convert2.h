// The equations converter: appends the logic equations.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert2 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert2Initialization();

} // namespace convert
