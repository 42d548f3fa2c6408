// The cover dialog: how the rows that an incomplete table leaves out are to be covered.
#pragma once

#include <QDialog>
#include <QSize>

class QPushButton;
class QRadioButton;

namespace gui {

class TFormCover : public QDialog {
    Q_OBJECT
public:
    explicit TFormCover(QWidget* parent = nullptr);

    /// Shows the dialog modally, starting at "Don't Care": "1", "-", "0", or "Q" on Abort or
    /// close. The caller writes the answer to the console.
    QString SelectCover();

    /// The dialog's size on a screen of `dotsPerInch`.
    static QSize coverSize(int dotsPerInch);

private:
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QPushButton* Button1;
    QPushButton* Button2;
};

extern TFormCover* FormCover;

} // namespace gui
