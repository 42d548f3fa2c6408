// The program tavrolo: the tools are made known first, then the windows are created and the
// message loop runs until the main window closes.
#include "gui/RegisterTools.h"
#include "gui/UFormAbout.h"
#include "gui/UFormCover.h"
#include "gui/UFormGo.h"
#include "gui/UFormInput.h"
#include "gui/UFormTavrolo.h"
#include "host/Dos.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setWindowIcon(gui::programIcon());
    gui::registerTools();

    gui::TFormTavrolo formTavrolo(QApplication::arguments().mid(1));
    gui::FormTavrolo = &formTavrolo;
    gui::TFormGo formGo;
    gui::FormGo = &formGo;
    gui::TAboutBox aboutBox;
    gui::AboutBox = &aboutBox;
    gui::TFormCover formCover;
    gui::FormCover = &formCover;
    gui::TFormInput formInput;
    gui::FormInput = &formInput;

    host::SetAskLineHandler([] { return gui::FormInput->Prompt().toStdString(); });
    // The tool host writes the answer to the console itself.
    host::SetSelectCoverHandler([] { return gui::FormCover->SelectCover().toStdString(); });
    host::SetProcessEventsHandler([] { QCoreApplication::processEvents(); });

    formTavrolo.show();
    const int rc = QApplication::exec();

    host::SetProcessEventsHandler({});
    host::SetSelectCoverHandler({});
    host::SetAskLineHandler({});
    return rc;
}
