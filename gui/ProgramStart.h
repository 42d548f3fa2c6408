// The program's five windows, created in their fixed order, and the tools' questions bound to
// the two dialogs.
#pragma once

#include "gui/UFormAbout.h"
#include "gui/UFormCover.h"
#include "gui/UFormGo.h"
#include "gui/UFormInput.h"
#include "gui/UFormTavrolo.h"

#include <QStringList>

namespace gui {

/// Creates the windows (main window first), stores them in their global instances and lets
/// the tools ask through the dialogs; undoes both when it goes.
class ProgramWindows {
public:
    explicit ProgramWindows(const QStringList& parameters);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Members are built in this order.
    TFormTavrolo formTavrolo;
    TFormGo formGo;
    TAboutBox aboutBox;
    TFormCover formCover;
    TFormInput formInput;
};

} // namespace gui
