// Paxtrel: rewrites an equations file of tavrolo with signal names in place of signal letters.
#include "postproc/PaxtrelRun.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QWidget>

#include <iostream>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program's window stays hidden: the file dialog is the only window on the screen.
    QWidget window;
    window.setWindowTitle("Paxtrel");
    window.hide();
    const postproc::ChooseFile choose = [&window]() -> std::optional<std::string> {
        const QString path = QFileDialog::getOpenFileName(&window, "Select file to convert",
                                                          QString(), "Equ files (*.equ)");
        if (path.isEmpty()) {
            return std::nullopt;
        }
        return QFile::encodeName(path).toStdString();
    };
    return postproc::runPaxtrel(choose, std::cout);
}
