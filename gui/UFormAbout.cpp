/*
 * Builds the About dialog and the program's icon. A sunken panel holds the drawn icon, the product
 * name in bold, the version from handover::kVersion and three lines of text, with an OK button
 * below that accepts the dialog.
 */
#include "gui/UFormAbout.h"

#include "handover/Version.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

QString versionText() {
    // Reads kVersion's bytes as Latin-1 with their given length, so no terminating zero is needed.
    return QString::fromLatin1(handover::kVersion.data(),
                               static_cast<qsizetype>(handover::kVersion.size()));
}

// ProgramWindows sets this to its own dialog and clears it again, so it is null outside that
// object's lifetime.
TAboutBox* AboutBox = nullptr;

// Draws a 64 by 64 icon on a transparent background. It shows a gate body with its straight back
// at x 16 and a half circle on the right from (32, 12) through (52, 32) to (32, 52), plus two
// input lines at y 22 and 42 and an output line at y 32.
QIcon programIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 4));
    painter.setBrush(QColor(255, 255, 224));
    QPainterPath gate;
    gate.moveTo(16, 12);
    gate.lineTo(32, 12);
    gate.arcTo(12, 12, 40, 40, 90, -180);
    gate.lineTo(16, 52);
    gate.closeSubpath();
    painter.drawPath(gate);
    painter.drawLine(4, 22, 16, 22);
    painter.drawLine(4, 42, 16, 42);
    painter.drawLine(52, 32, 62, 32);
    return QIcon(pixmap);
}

namespace {

// Each label gets an object name, so it can be found by name like the other widgets.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wrap);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // This dialog is left out when Qt decides whether the last window has closed and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // The 64 pixel drawing is rendered at 51 by 50 and shown at that fixed size.
    icon->setPixmap(programIcon().pixmap(51, 50));
    icon->setFixedSize(51, 50);
    icon->setScaledContents(true);

    auto* productName =
        makeLabel(panel, "ProductName", QStringLiteral("Tavrolo Logic Minimizer"), false);
    QFont bold = productName->font();
    bold.setBold(true);
    productName->setFont(bold);
    auto* version = makeLabel(panel, "Version", QStringLiteral("Version ") + versionText(), false);
    auto* label1 = makeLabel(
        panel, "Label1",
        QStringLiteral("Tavrolo turns a truth table or the state table of a synchronous state "
                       "machine into a minimised two-level cover, and writes it as a table, "
                       "logic equations, a gate netlist, a schematic drawing or an ABEL "
                       "module."),
        true);
    auto* label2 =
        makeLabel(panel, "Label2",
                  QStringLiteral("The two-level minimisation is done by the separate program "
                                 "brevoxil.exe in the program directory."),
                  true);
    auto* label3 = makeLabel(
        panel, "Label3", QStringLiteral("See the Help menu for how to write a table file."), true);

    // The icon spans the first two rows beside the name and the version, and the three texts span
    // both columns. Column 1 takes the spare width and the empty row 5 takes the spare height,
    // which keeps the content at the top.
    auto* grid = new QGridLayout(panel);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(productName, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(label1, 2, 0, 1, 2);
    grid->addWidget(label2, 3, 0, 1, 2);
    grid->addWidget(label3, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setMinimumSize(92, 31);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The size is scaled from 120 dpi with integer division, so at 96 dpi the dialog becomes 390
    // by 299.
    resize(488 * logicalDpiX() / 120, 374 * logicalDpiY() / 120);
}

} // namespace gui
