/*
 * Builds a modal dialog with one line edit and an OK button. Prompt empties the line, focuses it,
 * runs the dialog and returns whatever text the line holds, without telling OK from closing.
 */
#include "gui/UFormInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

TFormInput* FormInput = nullptr;

TFormInput::TFormInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInput"));
    setWindowTitle(QStringLiteral("Input..."));
    setAttribute(Qt::WA_QuitOnClose, false);

    // The edit starts out holding its own name, which Prompt clears before every showing.
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(153);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    setMinimumWidth(178);
}

QString TFormInput::Prompt() {
    Edit1->clear();
    Edit1->setFocus();
    exec();
    return Edit1->text();
}

} // namespace gui
