/*
 * Builds a modal dialog that asks how the rows a table leaves out are to be covered, offering
 * three exclusive choices with OK and Abort. SelectCover first sizes the dialog for the screen's
 * vertical DPI and resets the choice to the middle button. It then runs the dialog and maps the
 * checked button to a one-character answer. Abort, Escape or closing the window all give "Q".
 */
#include "gui/UFormCover.h"

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

namespace gui {

TFormCover* FormCover = nullptr;

TFormCover::TFormCover(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCover"));
    setWindowTitle(QStringLiteral("Select Cover"));
    // Closing this dialog does not count toward quitting the application, even when it is the last
    // window open.
    setAttribute(Qt::WA_QuitOnClose, false);

    RadioButton1 = new QRadioButton(QStringLiteral("On Cover"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Don't Care"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Off Cover"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Abort"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Focus on Abort does not make it the Enter target, so Enter still accepts through OK.
    Button2->setAutoDefault(false);
    // QDialog already rejects on Escape, which makes Abort the cancel button.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(RadioButton1, 0, 0);
    layout->addWidget(RadioButton2, 1, 0);
    layout->addWidget(RadioButton3, 2, 0);
    layout->addWidget(Button1, 0, 1);
    // Abort spans rows 1 and 2, top-aligned, so it sits directly under OK beside the lower two
    // choices.
    layout->addWidget(Button2, 1, 1, 2, 1, Qt::AlignTop);
}

QSize TFormCover::coverSize(int dotsPerInch) {
    // At 120 DPI the 5/4 scale with integer division turns 254x129 into 317x161; at 96 DPI it
    // stays 254x129.
    QSize size(254, 129);
    if (dotsPerInch > 100) {
        size = QSize(size.width() * 5 / 4, size.height() * 5 / 4);
    }
    return size;
}

QString TFormCover::SelectCover() {
    setFixedSize(coverSize(logicalDpiY()));
    // The three buttons share one parent and are auto-exclusive, so checking the middle one clears
    // the previous answer.
    RadioButton2->setChecked(true);
    if (exec() != QDialog::Accepted) {
        return QStringLiteral("Q");
    }
    if (RadioButton1->isChecked()) {
        return QStringLiteral("1");
    }
    if (RadioButton3->isChecked()) {
        return QStringLiteral("0");
    }
    return QStringLiteral("-");
}

} // namespace gui
