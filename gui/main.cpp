// The program tavrolo: the tools are made known first, then the windows are created and the
// message loop runs until the main window closes.
#include "gui/ProgramStart.h"
#include "gui/RegisterTools.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(gui::programIcon());
    gui::registerTools();
    gui::ProgramWindows windows(QApplication::arguments().mid(1));
    windows.formTavrolo.show();
    return QApplication::exec();
}
