// The pipeline driver: checks the options and runs every step of a minimisation.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TTavrolo final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void TavroloInitialization();

} // namespace pipeline
