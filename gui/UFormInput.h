// The one-line input dialog through which a tool asks its user for a line of text.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace gui {

class TFormInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormInput(QWidget* parent = nullptr);

    /// Shows the dialog modally with an empty line; the typed text, however it was closed.
    QString Prompt();

private:
    QLineEdit* Edit1;
    QPushButton* Button1;
};

extern TFormInput* FormInput;

} // namespace gui
