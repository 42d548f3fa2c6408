// The dialogs' captions and buttons, the cover dialog's answers and its fresh start at
// "Don't Care", and the input dialog's text however it is closed.
#include "gui/UFormAbout.h"
#include "gui/UFormCover.h"
#include "gui/UFormInput.h"
#include "tests/gui/GuiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

/// How a test leaves a dialog.
void leave(QDialog* dialog, const QString& how) {
    // Leaves the dialog the way a user would. "ok" and "abort" click the buttons named Button1 and
    // Button2, "enter" and "escape" press keys, and anything else closes the window as its close
    // button does.
    if (how == "ok") {
        dialog->findChild<QPushButton*>("Button1")->click();
    } else if (how == "enter") {
        // Return goes to the focused widget, as a user's key would. It falls back to the dialog
        // itself when nothing has focus.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    } else if (how == "abort") {
        dialog->findChild<QPushButton*>("Button2")->click();
    } else if (how == "escape") {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        dialog->close();
    }
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void design_data();
    void design();
    void coverAnswers_data();
    void coverAnswers();
    void coverStartsAtDontCareEveryTime();
    void coverSize_data();
    void coverSize();
    void inputText_data();
    void inputText();
};

// Each row names a dialog, its expected caption, a child's object name, the child's text, and
// whether that child is the default push button.
void DialogsTest::design_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isDefault");

    QTest::newRow("input, OK") << "input"
                               << "Input..."
                               << "Button1"
                               << "OK" << true;
    // A fresh input dialog's field holds its own name as text; inputText checks that Prompt
    // empties it before the user sees it.
    QTest::newRow("input, edit") << "input"
                                 << "Input..."
                                 << "Edit1"
                                 << "Edit1" << false;
    // The three radio buttons map to the answers checked in coverAnswers: on is "1", don't care is
    // "-" and off is "0".
    QTest::newRow("cover, on") << "cover"
                               << "Select Cover"
                               << "RadioButton1"
                               << "On Cover" << false;
    QTest::newRow("cover, don't care") << "cover"
                                       << "Select Cover"
                                       << "RadioButton2"
                                       << "Don't Care" << false;
    QTest::newRow("cover, off") << "cover"
                                << "Select Cover"
                                << "RadioButton3"
                                << "Off Cover" << false;
    QTest::newRow("cover, OK") << "cover"
                               << "Select Cover"
                               << "Button1"
                               << "OK" << true;
    QTest::newRow("cover, Abort") << "cover"
                                  << "Select Cover"
                                  << "Button2"
                                  << "Abort" << false;
    QTest::newRow("about, product") << "about"
                                    << "About"
                                    << "ProductName"
                                    << "Tavrolo Logic Minimizer" << false;
    QTest::newRow("about, version") << "about"
                                    << "About"
                                    << "Version"
                                    << "Version 4.61" << false;
    QTest::newRow("about, OK") << "about"
                               << "About"
                               << "OKButton"
                               << "OK" << true;
}

void DialogsTest::design() {
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QString, component);
    QFETCH(QString, text);
    QFETCH(bool, isDefault);

    // A single owner for whichever of the three dialogs the row names; any unknown name builds the
    // About box.
    std::unique_ptr<QDialog> form;
    if (dialog == "input") {
        form = std::make_unique<gui::TFormInput>();
    } else if (dialog == "cover") {
        form = std::make_unique<gui::TFormCover>();
    } else {
        form = std::make_unique<gui::TAboutBox>();
    }
    QCOMPARE(form->windowTitle(), caption);
    QWidget* widget = form->findChild<QWidget*>(component);
    QVERIFY(widget != nullptr);
    // Buttons and labels are compared through their own text(). Any other component is taken to be
    // the line edit.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
    } else {
        QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), text);
    }
    // The default flag is only checked for push buttons, so the false in the radio and label rows
    // is never compared.
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(push->isDefault(), isDefault);
    }
}

// OK or Enter returns the chosen radio's answer. Abort, Escape and closing the window all return
// "Q", whatever radio was chosen before.
void DialogsTest::coverAnswers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");

    QTest::newRow("on cover") << "RadioButton1"
                              << "ok"
                              << "1";
    QTest::newRow("don't care") << "RadioButton2"
                                << "ok"
                                << "-";
    QTest::newRow("off cover") << "RadioButton3"
                               << "ok"
                               << "0";
    // Enter reaches the default OK button, so it answers like OK.
    QTest::newRow("off cover, Enter") << "RadioButton3"
                                      << "enter"
                                      << "0";
    QTest::newRow("abort") << "RadioButton1"
                           << "abort"
                           << "Q";
    QTest::newRow("escape") << "RadioButton3"
                            << "escape"
                            << "Q";
    QTest::newRow("window closed") << "RadioButton1"
                                   << "close"
                                   << "Q";
}

void DialogsTest::coverAnswers() {
    QFETCH(QString, button);
    QFETCH(QString, how);
    QFETCH(QString, answer);

    gui::TFormCover cover;
    // The handler runs once SelectCover's dialog is up and modal. It picks the row's radio and
    // then leaves by the row's way.
    guitest::ModalAnswer reply([&](QWidget* modal) {
        modal->findChild<QRadioButton*>(button)->click();
        leave(static_cast<QDialog*>(modal), how);
    });
    QCOMPARE(cover.SelectCover(), answer);
}

// One dialog object is used twice. After the first call answers Off Cover, the second must start
// at Don't Care again and at the size coverSize gives for this widget's DPI.
void DialogsTest::coverStartsAtDontCareEveryTime() {
    gui::TFormCover cover;
    guitest::ModalAnswer chooseOffCover([](QWidget* modal) {
        modal->findChild<QRadioButton*>("RadioButton3")->click();
        leave(static_cast<QDialog*>(modal), "ok");
    });
    QCOMPARE(cover.SelectCover(), QString("0"));

    bool startedAtDontCare = false;
    QSize size;
    guitest::ModalAnswer lookAtStart([&](QWidget* modal) {
        startedAtDontCare = modal->findChild<QRadioButton*>("RadioButton2")->isChecked();
        size = modal->size();
        leave(static_cast<QDialog*>(modal), "ok");
    });
    // The second handler presses OK without touching a radio, so "-" proves the start position as
    // well as the flag read before it.
    QCOMPARE(cover.SelectCover(), QString("-"));
    QVERIFY(startedAtDontCare);
    QCOMPARE(size, gui::TFormCover::coverSize(cover.logicalDpiY()));
}

// 96 and 100 dpi share one size. At 120, which is 1.25 times 96, each side grows by about a
// quarter: 254 becomes 317 and 129 becomes 161.
void DialogsTest::coverSize_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::newRow("96") << 96 << QSize(254, 129);
    QTest::newRow("100") << 100 << QSize(254, 129);
    QTest::newRow("120") << 120 << QSize(317, 161);
}

void DialogsTest::coverSize() {
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    QCOMPARE(gui::TFormCover::coverSize(dpi), size);
}

// Whatever the way out, even Escape or closing an untouched field, Prompt must return exactly what
// was typed.
void DialogsTest::inputText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");

    QTest::newRow("Enter") << "jk"
                           << "enter";
    QTest::newRow("OK") << "T"
                        << "ok";
    QTest::newRow("closed without Enter") << "sr"
                                          << "close";
    QTest::newRow("escape") << "d"
                            << "escape";
    QTest::newRow("nothing typed, closed") << ""
                                           << "close";
}

void DialogsTest::inputText() {
    QFETCH(QString, typed);
    QFETCH(QString, how);

    gui::TFormInput input;
    // Stale text from an earlier use. The handler captures the field as the dialog appears, and
    // that must be empty.
    input.findChild<QLineEdit*>("Edit1")->setText("left over");
    QString before;
    guitest::ModalAnswer typeAndLeave([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("Edit1");
        before = edit->text();
        // Keys are typed into the field itself, so the result does not depend on where focus
        // starts.
        QTest::keyClicks(edit, typed);
        leave(static_cast<QDialog*>(modal), how);
    });
    QCOMPARE(input.Prompt(), typed);
    QCOMPARE(before, QString());
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
