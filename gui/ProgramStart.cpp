#include "gui/ProgramStart.h"

#include "host/Dos.h"

#include <QCoreApplication>

namespace gui {

ProgramWindows::ProgramWindows(const QStringList& parameters) : formTavrolo(parameters) {
    FormTavrolo = &formTavrolo;
    FormGo = &formGo;
    AboutBox = &aboutBox;
    FormCover = &formCover;
    FormInput = &formInput;
    // The output window is in front after most runs; the commands of a run work from it too.
    formGo.addActions(formTavrolo.outputWindowCommands());
    host::SetAskLineHandler([this] {
        const CursorDuring asking(Qt::ArrowCursor);
        return formInput.Prompt().toStdString();
    });
    // The tool host writes the answer to the console itself.
    host::SetSelectCoverHandler([this] {
        const CursorDuring asking(Qt::ArrowCursor);
        return formCover.SelectCover().toStdString();
    });
    host::SetProcessEventsHandler([] { QCoreApplication::processEvents(); });
}

ProgramWindows::~ProgramWindows() {
    host::SetProcessEventsHandler({});
    host::SetSelectCoverHandler({});
    host::SetAskLineHandler({});
    FormInput = nullptr;
    FormCover = nullptr;
    AboutBox = nullptr;
    FormGo = nullptr;
    FormTavrolo = nullptr;
}

} // namespace gui
