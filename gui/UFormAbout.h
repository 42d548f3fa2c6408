// The about box, and the program's icon that it shows.
#pragma once

#include <QDialog>
#include <QIcon>

namespace gui {

/// The program's version as the windows show it.
QString versionText();

/// A small AND gate, drawn rather than shipped as a picture file.
QIcon programIcon();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

extern TAboutBox* AboutBox;

} // namespace gui
