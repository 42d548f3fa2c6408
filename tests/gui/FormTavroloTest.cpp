// The main window: its menus and components, its command line, the state-machine group, the
// panels per output format, the table file from the parameters, the library list, the debug
// controls, the Help entries and their documents.
#include "gui/UFormGo.h"
#include "gui/UFormTavrolo.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QtTest>

#include <filesystem>
#include <memory>

#include <sys/stat.h>

using gui::TFormTavrolo;

namespace {

// Builds the window with the given command-line parameters and shows it, so that checks on
// visibility relative to the window and on geometry see a displayed window. The caller owns the
// window, and it is deleted when the returned pointer goes out of scope.
std::unique_ptr<TFormTavrolo> shownForm(const QStringList& parameters) {
    auto form = std::make_unique<TFormTavrolo>(parameters);
    form->show();
    return form;
}

// Finds a component by its object name. A missing name ends the whole test program through qFatal,
// so a renamed component fails at once instead of leading to a null dereference.
template <class T> T* child(QWidget* form, const char* name) {
    T* widget = form->findChild<T*>(QLatin1String(name));
    if (widget == nullptr) {
        qFatal("no component %s", name);
    }
    return widget;
}

// Reads the command line from EditCmd. This works even when the debug controls are hidden, because
// hiding a widget does not clear its text.
QString commandLine(QWidget* form) {
    return child<QLineEdit>(form, "EditCmd")->text();
}

/// The window on a small state table t.tbl, so that every option group is enabled.
std::unique_ptr<TFormTavrolo> stateTableForm(const guitest::ProgramDir& program) {
    // The STATES line after the header makes this a state table. The rows of
    // stateMachineGroup_data count it as one, so the state-machine group and the Moore buttons are
    // enabled.
    const std::string table = program.dir() + "/t.tbl";
    testsupport::writeFile(table, "TABLE t\nINPUT go\nOUTPUT y\nSTATES\nA 0\nB 1\nEND\n");
    return shownForm({QString::fromStdString(table)});
}

} // namespace

// QtTest runs each private slot below as one test. A slot ending in _data supplies the rows that
// its same-named slot fetches with QFETCH, and the slot then runs once per row.
class FormTavroloTest : public QObject {
    Q_OBJECT
private slots:
    void menuItems_data();
    void menuItems();
    void components_data();
    void components();
    void commandLine_data();
    void commandLine();
    void stateMachineGroup_data();
    void stateMachineGroup();
    void mooreOnlyForStateTables();
    void panelsPerFormat_data();
    void panelsPerFormat();
    void tableFromParameters_data();
    void tableFromParameters();
    void libraryList_data();
    void libraryList();
    void debugControls_data();
    void debugControls();
    void helpEntries();
    void helpDocument_data();
    void helpDocument();
    void relativeLibraryDirectorySurvivesARun();
    void editOpensTable_data();
    void editOpensTable();
    void missingConfigurationKeepsDefaults();
    void failingOpenerIsReported_data();
    void failingOpenerIsReported();
    void keepsTheSizeAndPlaceTheUserGives();
    void columnsStayWhenTheFormatChanges();
    void mooreGreyedWithSom();
    void libraryListInNameOrder();
    void labelsKeepApartFromTheirControls();
    void clickingTheChosenButtonKeepsIt();

private:
    /// One window as designed, before the start-up steps change anything; only looked at.
    TFormTavrolo& designForm() {
        // The window is created lazily on the first call and shared by every row of menuItems and
        // components. It is never shown and never given parameters, so it keeps its designed
        // state.
        if (!unshownForm) {
            unshownForm = std::make_unique<TFormTavrolo>();
        }
        return *unshownForm;
    }
    // Holds the design window for the lifetime of the test object, so later rows reuse it instead
    // of building a new one.
    std::unique_ptr<TFormTavrolo> unshownForm;
};

void FormTavroloTest::menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");

    // Each row gives the action's object name, its caption and its shortcut in portable text.
    QTest::newRow("Open") << "Open1"
                          << "Open..."
                          << "Ctrl+O";
    QTest::newRow("Save Output") << "SaveOutput1"
                                 << "Save Output..."
                                 << "Ctrl+S";
    QTest::newRow("Exit") << "Exit1"
                          << "Exit"
                          << "Ctrl+F4";
    QTest::newRow("Edit") << "Edit1"
                          << "Edit"
                          << "F3";
    QTest::newRow("Refresh") << "Refresh1"
                             << "Refresh"
                             << "F5";
    // The Run2 item is the one the run tests trigger, and its caption is Minimize.
    QTest::newRow("Minimize") << "Run2"
                              << "Minimize"
                              << "F9";
    QTest::newRow("About") << "About1"
                           << "About..."
                           << "Ctrl+A";
    // Help entries that the configuration has not filled keep a placeholder caption, have no
    // shortcut and stay hidden.
    QTest::newRow("first help entry, unfilled") << "Help11"
                                                << "Help1"
                                                << "";
    QTest::newRow("tenth help entry, unfilled") << "Help101"
                                                << "Help10"
                                                << "";
}

void FormTavroloTest::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);

    TFormTavrolo& form = designForm();
    // Object names here are ASCII, so the Latin-1 bytes give the const char* that child expects.
    auto* item = child<QAction>(&form, name.toLatin1().constData());
    QCOMPARE(item->text(), caption);
    // PortableText spells keys the same way on every platform, so "Ctrl+O" compares equal
    // regardless of the native key names.
    QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
    // Only the Help entries are hidden in the design window, because their captions wait for the
    // configuration.
    QCOMPARE(item->isVisible(), !name.startsWith("Help"));

    // The three menu titles are checked again in every row, so each row checks the whole menu bar
    // as well as its own item.
    QStringList menus;
    for (const char* menu : {"File1", "Run1", "Help1"}) {
        menus << child<QMenu>(&form, menu)->title();
    }
    QCOMPARE(menus, (QStringList{"File", "Run", "Help"}));
}

void FormTavroloTest::components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("selected");

    // Radio buttons with their designed check state. The true entries mark the default of each
    // exclusive set, for example MOM for the method and Table for the format.
    const struct {
        const char* name;
        const char* caption;
        bool selected;
    } radios[] = {
        {"RadioButton21", "MOM", true},
        {"CBOptionS", "SOM", false},
        {"RadioButton4", "SOP", true},
        {"CBOptionP", "POS", false},
        {"RadioButton6", "On Cover", true},
        {"CBOptionO", "Off Cover", false},
        {"CBOptionT", "Table", true},
        {"CBOptionF", "Quellbor Netlist", false},
        {"CBOptionD", "Schematic Drawing", false},
        {"CBOptionE", "Logic Equations", false},
        {"CBOptionA", "ABEL", false},
        {"CBOptionsI", "Normal", true},
        {"CBOptionI", "Inverted", false},
        {"FlipD", "D", true},
        {"FlipT", "T", false},
        {"FlipJK", "JK", false},
        {"FlipSR", "SR", false},
        {"RadioButton18", "No", true},
        {"CBoptionM", "Yes", false},
        {"RadioButton20", "No", true},
        {"CBOptionR", "Yes", false},
    };
    // The row name is the object name, so a failing row names the component directly.
    for (const auto& r : radios) {
        QTest::newRow(r.name) << r.name << r.caption << r.selected;
    }
    // Components that are not radio buttons. Their selected column is false and is not used; the
    // debug check box is instead expected to be ticked in every case.
    const struct {
        const char* name;
        const char* caption;
    } others[] = {
        {"GroupBox1", "Minimization Options"},
        {"GroupBox2", "Output Format"},
        {"GroupBoxState", "State Machine Options"},
        {"Label3", "Minimization Method:"},
        {"Label4", "Minimization Result:"},
        {"Label5", "Minimized Cover:"},
        {"Label6", "Gate Library:"},
        {"Label7", "Gate Polarity:"},
        {"Label8", "Netlist Node Extension:"},
        {"Label9", "Flipflop Type:"},
        {"Label10", "Moore Enforcement:"},
        {"Label11", "State Register Output:"},
        {"CBDebug", "debug"},
        {"EditCmd", "EditCmd"},
        {"CBLibrary", "GENERICS.LIB"},
    };
    for (const auto& o : others) {
        QTest::newRow(o.name) << o.name << o.caption << false;
    }
}

void FormTavroloTest::components() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, selected);

    TFormTavrolo& form = designForm();
    QWidget* widget = child<QWidget>(&form, name.toLatin1().constData());
    // qobject_cast picks the kind of component, and each kind exposes its caption through a
    // different getter. A widget of any other kind fails the row.
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QCOMPARE(radio->text(), caption);
        QCOMPARE(radio->isChecked(), selected);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(box->text(), caption);
        // The debug check box is designed ticked, whatever the selected column says.
        QVERIFY(box->isChecked());
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(group->title(), caption);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), caption);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), caption);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // The library list must be editable, because the command-line tests type a library name
        // into it that need not be one of its items.
        QVERIFY(list->isEditable());
        QCOMPARE(list->currentText(), caption);
    } else {
        QFAIL("unexpected kind of component");
    }
    // The design title and the two-character limit on the node extension are checked in every row.
    // That limit is why "ab" is the extension used in the command-line rows.
    QCOMPARE(form.windowTitle(), QString("Tavrolo Etc."));
    QCOMPARE(child<QLineEdit>(&form, "EditNNE")->maxLength(), 2);
}

void FormTavroloTest::commandLine_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("nodeExtension");
    QTest::addColumn<QString>("expected");

    // Each option that applies is written as " /X" before the table name, and the flip-flop word
    // and a trailing blank follow the name. With no option, the line therefore starts directly
    // with "x.tbl".
    QTest::newRow("defaults") << QStringList{} << "GENERICS.LIB"
                              << ""
                              << "x.tbl D ";
    QTest::newRow("SOM with equations") << QStringList{"CBOptionS", "CBOptionE"} << "GENERICS.LIB"
                                        << ""
                                        << " /S /E x.tbl D ";
    // The netlist option carries the library name without its .LIB extension, then "/" and the
    // node extension, so GENERICS.LIB with "ab" gives "/FGENERICS/ab".
    QTest::newRow("netlist, node extension, register output, JK")
        << QStringList{"CBOptionF", "CBOptionR", "FlipJK"} << "GENERICS.LIB"
        << "ab"
        << " /FGENERICS/ab /R x.tbl JK ";
    // The schematic option carries the library name but never the node extension, while the
    // inverted polarity adds /I.
    QTest::newRow("schematic ignores the node extension")
        << QStringList{"CBOptionD", "CBOptionI"} << "GENERICS.LIB"
        << "ab"
        << " /DGENERICS /I x.tbl D ";
    QTest::newRow("ABEL with POS and register output")
        << QStringList{"CBOptionA", "CBOptionP", "CBOptionR"} << "GENERICS.LIB"
        << ""
        << " /A /P /R x.tbl D ";
    // x.tbl is no state table, so Moore enforcement left selected must not reach the tools.
    QTest::newRow("table with off cover, Moore, SOM, POS")
        << QStringList{"CBOptionO", "CBoptionM", "CBOptionS", "CBOptionP"} << "GENERICS.LIB"
        << ""
        << " /S /O /P x.tbl D ";
    // The .lib extension is removed in any letter case, so "mylib.lib" gives "/Fmylib".
    QTest::newRow("library extension in lower case") << QStringList{"CBOptionF"} << "mylib.lib"
                                                     << ""
                                                     << " /Fmylib x.tbl D ";
    // Only a .lib extension is removed; "MYLIB.TXT" is passed whole.
    QTest::newRow("other library extension used whole") << QStringList{"CBOptionF"} << "MYLIB.TXT"
                                                        << ""
                                                        << " /FMYLIB.TXT x.tbl D ";
    // Any directory part of the typed library text is removed along with the extension, so
    // "/opt/gates/cmos.LIB" gives "/Dcmos".
    QTest::newRow("library text with a directory")
        << QStringList{"CBOptionD"} << "/opt/gates/cmos.LIB"
        << ""
        << " /Dcmos x.tbl D ";
    // Polarity and register output belong to the netlist and schematic panels, so under the table
    // format they add nothing.
    QTest::newRow("table output ignores inverted and register output")
        << QStringList{"CBOptionI", "CBOptionR"} << "GENERICS.LIB"
        << ""
        << "x.tbl D ";
    QTest::newRow("equations ignore inverted and register output")
        << QStringList{"CBOptionE", "CBOptionI", "CBOptionR"} << "GENERICS.LIB"
        << ""
        << " /E x.tbl D ";
    // The flip-flop word still follows the table name under ABEL, even though that format hides
    // the flip-flop panel.
    QTest::newRow("flip-flop word also under ABEL")
        << QStringList{"CBOptionA", "FlipSR"} << "GENERICS.LIB"
        << ""
        << " /A x.tbl SR ";
    QTest::newRow("T flip-flops") << QStringList{"FlipT"} << "GENERICS.LIB"
                                  << ""
                                  << "x.tbl T ";
}

void FormTavroloTest::commandLine() {
    QFETCH(QStringList, selected);
    QFETCH(QString, library);
    QFETCH(QString, nodeExtension);
    QFETCH(QString, expected);

    // x.tbl is never written, so the window sees no state table and the state-machine group stays
    // disabled.
    guitest::ProgramDir program;
    auto form = shownForm({QString::fromStdString(program.dir()) + "/x.tbl"});
    // setEditText places the text in the editable list without adding an item, just as a user
    // typing would.
    child<QComboBox>(form.get(), "CBLibrary")->setEditText(library);
    child<QLineEdit>(form.get(), "EditNNE")->setText(nodeExtension);
    // Buttons of a disabled group keep their selection, so set them directly.
    for (const QString& name : selected) {
        // Checking one button of an auto-exclusive set clears its sibling, so each name listed
        // here replaces that group's default.
        child<QRadioButton>(form.get(), name.toLatin1().constData())->setChecked(true);
    }
    // The line is read straight after the setters, so it must already reflect these changes
    // without any explicit refresh.
    QCOMPARE(::commandLine(form.get()), expected);

    // A run rebuilds the line first; Refresh gives the same line.
    child<QAction>(form.get(), "Refresh1")->trigger();
    QCOMPARE(::commandLine(form.get()), expected);
}

void FormTavroloTest::stateMachineGroup_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("stateMachine");

    QTest::newRow("STATES after the header")
        << "TABLE traffic\nINPUT go\nOUTPUT red green\nSTATES\nA 0\nB 1\nEND\nA 1 B 01\nEND\n"
        << true;
    // Keywords are matched regardless of letter case, and blanks and tabs before them are skipped.
    QTest::newRow("lower case after blanks and tabs") << "table\n \t states\n" << true;
    // Lines starting with a double quote or "#", and empty lines, are passed over while looking
    // for STATES.
    QTest::newRow("comments and pin lines are passed")
        << "\" a counter\nTABLE\n# DEVICE P22V10\n\nINPUT a\n  \"note\nSTATES\n"
        << true;
    QTest::newRow("CR LF lines") << "TABLE\r\nOUTPUT y\r\nSTATES\r\n" << true;
    // A UTF-8 byte-order mark in front of TABLE must not hide the keyword.
    QTest::newRow("a byte-order mark before TABLE")
        << QString::fromUtf8("\uFEFFTABLE\nINPUT a\nSTATES\n") << true;
    // Any other line before STATES settles the file as not being a state table.
    QTest::newRow("a row before STATES") << "TABLE\nINPUT a\n0 | 1\nSTATES\n" << false;
    QTest::newRow("function table") << "TABLE\nINPUT a b\nOUTPUT y\n00 1\n11 0\nEND\n" << false;
    // STATES counts only as the first word of a line, not as a later word such as a signal name.
    QTest::newRow("STATES not first on its line") << "TABLE\nINPUT STATES\n" << false;
    // Only ASCII letters are upper-cased, as the tools read the file.
    QTest::newRow("a word that is STATES only in Unicode upper case")
        << QString::fromUtf8("TABLE\n\u017Ftates\n") << false;
    QTest::newRow("empty file") << "" << false;
    // Read at every change of an option, it must not hold the window.
    QTest::newRow("a named pipe") << "<fifo>" << false;
    // The placeholders "<fifo>" and "<dir>" ask the test to create a named pipe or a directory in
    // place of a regular file.
    QTest::newRow("a directory") << "<dir>" << false;
}

void FormTavroloTest::stateMachineGroup() {
    QFETCH(QString, table);
    QFETCH(bool, stateMachine);

    guitest::ProgramDir program;
    const std::string path = program.dir() + "/a.tbl";
    // mkfifo returns 0 on success. The pipe has no writer, so any blocking open of it would hang
    // the test.
    if (table == "<fifo>") {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else if (table == "<dir>") {
        std::filesystem::create_directory(path);
    } else {
        testsupport::writeFile(path, table.toStdString());
    }
    // The static check is called on its own first, and then again through the window's start-up
    // below.
    QCOMPARE(TFormTavrolo::IsStateMachineTable(QString::fromStdString(path)), stateMachine);

    auto form = shownForm({QString::fromStdString(path)});
    auto* group = child<QGroupBox>(form.get(), "GroupBoxState");
    QCOMPARE(group->isEnabled(), stateMachine);
    // The group's title colour must follow its state: black when enabled, grey 128,128,128 when
    // not.
    QCOMPARE(group->palette().color(QPalette::WindowText),
             stateMachine ? QColor(Qt::black) : QColor(128, 128, 128));
}

void FormTavroloTest::mooreOnlyForStateTables() {
    guitest::ProgramDir program;
    const std::string path = program.dir() + "/t.tbl";
    const std::string stateTable = "TABLE t\nINPUT go\nOUTPUT y\nSTATES\nA 0\nB 1\nEND\n";
    testsupport::writeFile(path, stateTable);
    auto form = shownForm({QString::fromStdString(path)});
    // click goes through the same signal path as the user, unlike setChecked in commandLine.
    child<QRadioButton>(form.get(), "CBoptionM")->click();
    child<QRadioButton>(form.get(), "CBOptionS")->click();
    // With SOM and Moore chosen on a state table, /S precedes /M in the line.
    QCOMPARE(::commandLine(form.get()), QString(" /S /M t.tbl D "));

    // The same file, edited into a function table and read again.
    testsupport::writeFile(path, "TABLE t\nINPUT a\nOUTPUT y\n0 1\n1 0\nEND\n");
    // Refresh reads the table file again and re-decides whether the state-machine group applies.
    child<QAction>(form.get(), "Refresh1")->trigger();
    QVERIFY(!child<QGroupBox>(form.get(), "GroupBoxState")->isEnabled());
    // /M is left out while the table is not a state table, but SOM stays in the line.
    QCOMPARE(::commandLine(form.get()), QString(" /S t.tbl D "));

    // The choice is kept for the next state table.
    testsupport::writeFile(path, stateTable);
    child<QAction>(form.get(), "Refresh1")->trigger();
    QCOMPARE(::commandLine(form.get()), QString(" /S /M t.tbl D "));
}

void FormTavroloTest::panelsPerFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("registerOutput");
    QTest::addColumn<bool>("nodeExtension");
    QTest::addColumn<bool>("flipFlops");
    QTest::addColumn<QString>("flipFlopLabel");

    // The boolean columns give the visibility of the library, register-output, node-extension and
    // flip-flop panels. The last column gives the flip-flop label text.
    QTest::newRow("table") << "CBOptionT" << false << false << false << true << "Flipflop Type:";
    QTest::newRow("netlist") << "CBOptionF" << true << true << true << true << "Flipflop Type:";
    QTest::newRow("schematic") << "CBOptionD" << true << true << false << true << "Flipflop Type:";
    QTest::newRow("equations") << "CBOptionE" << false << false << false << true
                               << "Flipflop Type:";
    // ABEL hides the flip-flop panel, and its label reads as device dependent instead.
    QTest::newRow("ABEL") << "CBOptionA" << false << true << false << false
                          << "Flipflop Type:  Device Dependent";
}

void FormTavroloTest::panelsPerFormat() {
    QFETCH(QString, format);
    QFETCH(bool, library);
    QFETCH(bool, registerOutput);
    QFETCH(bool, nodeExtension);
    QFETCH(bool, flipFlops);
    QFETCH(QString, flipFlopLabel);

    guitest::ProgramDir program;
    // No table is needed here, because these panels depend only on the chosen format.
    auto form = shownForm({});
    // Start from another format, so that every row sees a change.
    child<QRadioButton>(form.get(), format == "CBOptionA" ? "CBOptionF" : "CBOptionA")->click();
    child<QRadioButton>(form.get(), format.toLatin1().constData())->click();
    // isVisibleTo tests visibility relative to the window, so the result depends only on the panel
    // and its parents inside the form.
    QCOMPARE(child<QWidget>(form.get(), "PanelOutputFormat")->isVisibleTo(form.get()), library);
    QCOMPARE(child<QWidget>(form.get(), "PanelNoRegisterOutput")->isVisibleTo(form.get()),
             registerOutput);
    QCOMPARE(child<QWidget>(form.get(), "PanelNodeExtention")->isVisibleTo(form.get()),
             nodeExtension);
    QCOMPARE(child<QWidget>(form.get(), "Panel6")->isVisibleTo(form.get()), flipFlops);
    QCOMPARE(child<QLabel>(form.get(), "Label9")->text(), flipFlopLabel);
}

void FormTavroloTest::tableFromParameters_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("expected");

    // A parameter list that the shell split at a blank is joined again with a blank, because the
    // joined path names an existing file.
    QTest::newRow("a path split at its blank")
        << QStringList{"<dir>/My", "Tables/a.tbl"} << "<dir>/My Tables/a.tbl";
    // Backslashes in the parameters are turned into forward slashes.
    QTest::newRow("backslashes are separators")
        << QStringList{"<dir>\\My", "Tables\\a.tbl"} << "<dir>/My Tables/a.tbl";
    // When the joined path does not exist either, only the first parameter is used as the table.
    QTest::newRow("a missing file keeps the first parameter")
        << QStringList{"<dir>/none.tbl", "more"} << "<dir>/none.tbl";
    // Without parameters, the table is unknown.tbl in the program directory. prog() ends in a
    // slash, so it is followed directly by the name.
    QTest::newRow("no parameters") << QStringList{} << "<prog>unknown.tbl";
    // A run leaves the table's directory current; the table must still be the same file then.
    QTest::newRow("a relative path is taken from the current directory")
        << QStringList{"My", "Tables/a.tbl"} << "<dir>/My Tables/a.tbl";
    QTest::newRow("a relative missing file too") << QStringList{"none.tbl"} << "<dir>/none.tbl";
}

void FormTavroloTest::tableFromParameters() {
    QFETCH(QStringList, parameters);
    QFETCH(QString, expected);

    guitest::ProgramDir program;
    // Only "My Tables/a.tbl" exists, and it holds a STATES section, so exactly the rows that name
    // it see a state table.
    std::filesystem::create_directory(program.dir() + "/My Tables");
    testsupport::writeFile(program.dir() + "/My Tables/a.tbl", "TABLE\nSTATES\n");
    // Replaces the placeholders with the real directories. The text is taken by value, so the
    // replacement edits a copy.
    auto fill = [&](QString text) {
        return text.replace("<dir>", QString::fromStdString(program.dir()))
            .replace("<prog>", QString::fromStdString(program.prog()));
    };
    for (QString& p : parameters) {
        p = fill(p);
    }
    expected = fill(expected);

    auto form = shownForm(parameters);
    QCOMPARE(form->tableFile(), expected);
    // The file name after the last slash, e.g. "a.tbl" from "<dir>/My Tables/a.tbl".
    const QString name = expected.mid(expected.lastIndexOf('/') + 1);
    QCOMPARE(form->windowTitle(), "Tavrolo 4.61  -  " + name);
    // The work-directory label keeps the trailing slash of the table's directory.
    QCOMPARE(child<QLabel>(form.get(), "LabelWD")->text(),
             "Work Directory: " + expected.left(expected.lastIndexOf('/') + 1));
    // Default options add nothing, so the line is just the table name followed by the D flip-flop
    // word.
    QCOMPARE(::commandLine(form.get()), name + " D ");

    // No tool is registered here, so the run only enters the table's directory.
    const bool stateMachine = QFileInfo::exists(expected);
    QCOMPARE(child<QGroupBox>(form.get(), "GroupBoxState")->isEnabled(), stateMachine);
    // FormGo is pointed at a local run window only while the run happens. It is cleared straight
    // afterwards, so the global never outlives the stack object.
    gui::TFormGo go;
    gui::FormGo = &go;
    child<QAction>(form.get(), "Run2")->trigger();
    gui::FormGo = nullptr;
    // After the run has changed the current directory, Refresh must still reach the same absolute
    // table.
    child<QAction>(form.get(), "Refresh1")->trigger();
    QCOMPARE(form->tableFile(), expected);
    QCOMPARE(child<QGroupBox>(form.get(), "GroupBoxState")->isEnabled(), stateMachine);
}

void FormTavroloTest::libraryList_data() {
    QTest::addColumn<QString>("defaultLibrary");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("count");

    // Three library files differ only in the case of their extension, and notes.txt is not a
    // library, so three items are expected.
    const QStringList three{"a.lib", "GENERICS.LIB", "b.LiB", "notes.txt"};
    QTest::newRow("default matched without regard to case")
        << "generics.lib" << three << "GENERICS.LIB" << 3;
    // An empty selected column means the first item must be current.
    QTest::newRow("default not in the directory: first item") << "none.lib" << three << "" << 3;
    QTest::newRow("no default: first item") << "" << three << "" << 3;
    // With no library on disk, the list is empty and its text stays empty.
    QTest::newRow("no library at all") << "generics.lib" << QStringList{"notes.txt"} << "" << 0;
    // Two names that differ from the default only in the case of a non-ASCII letter: whichever
    // is listed second would be chosen if either matched.
    QTest::newRow("non-ASCII case difference does not match")
        << QString::fromUtf8("\u00E4rger.lib")
        << QStringList{QString::fromUtf8("\u00C4RGER.LIB"), QString::fromUtf8("\u00C4rger.lib")}
        << "" << 2;
    QTest::newRow("ASCII case difference beside a non-ASCII letter matches")
        << QString::fromUtf8("\u00E4rger.lib")
        << QStringList{"a.lib", QString::fromUtf8("\u00E4rGER.Lib"), "b.lib"}
        << QString::fromUtf8("\u00E4rGER.Lib") << 3;
}

void FormTavroloTest::libraryList() {
    QFETCH(QString, defaultLibrary);
    QFETCH(QStringList, files);
    QFETCH(QString, selected);
    QFETCH(int, count);

    // The configuration names the default library, and each listed file gets a minimal library
    // body.
    guitest::ProgramDir program("DEFAULT_LIB = " + defaultLibrary.toStdString() + "\n");
    for (const QString& f : files) {
        program.write(f.toStdString(), "LIBRARY X\n2\n\n");
    }
    auto form = shownForm({QString::fromStdString(program.dir()) + "/x.tbl"});
    auto* list = child<QComboBox>(form.get(), "CBLibrary");
    QCOMPARE(list->count(), count);
    // With an empty list, the netlist option writes a bare "/F" with no library name after it.
    if (count == 0) {
        QCOMPARE(list->currentText(), QString());
        child<QRadioButton>(form.get(), "CBOptionF")->click();
        QCOMPARE(::commandLine(form.get()), QString(" /F x.tbl D "));
        return;
    }
    // findText matches exactly and with case, so the expected item is the one spelled as on disk.
    QCOMPARE(list->currentIndex(), selected.isEmpty() ? 0 : list->findText(selected));
    QVERIFY(list->currentText().endsWith(".lib", Qt::CaseInsensitive));
}

void FormTavroloTest::debugControls_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<bool>("debugLog");

    // ticked is the debug box state just before the run, controls tells whether the debug controls
    // are shown, and debugLog is the expected value of host::DebugLog after the run.
    QTest::newRow("DEBUG = ON, ticked") << "DEBUG = ON\n" << true << true << true;
    QTest::newRow("DEBUG = ON, cleared") << "DEBUG = ON\n" << false << true << false;
    // With DEBUG = OFF, even a ticked box leaves the log off.
    QTest::newRow("DEBUG = OFF") << "DEBUG = OFF\n" << true << false << false;
}

void FormTavroloTest::debugControls() {
    QFETCH(QString, config);
    QFETCH(bool, ticked);
    QFETCH(bool, controls);
    QFETCH(bool, debugLog);

    guitest::ProgramDir program(config.toStdString());
    auto form = shownForm({QString::fromStdString(program.dir()) + "/x.tbl"});
    QCOMPARE(child<QWidget>(form.get(), "EditCmd")->isVisibleTo(form.get()), controls);
    QCOMPARE(child<QWidget>(form.get(), "CBDebug")->isVisibleTo(form.get()), controls);
    // The design size at the screen's resolution, 32 pixels taller with the debug controls.
    const QSize design = form->logicalDpiY() <= 100 ? QSize(563, 336) : QSize(692, 412);
    // For example, at 96 dpi with the debug controls shown, the window is 563 by 368 pixels.
    QCOMPARE(form->size(), design + QSize(0, controls ? 32 : 0));

    // No tool is registered here, so the run itself does nothing.
    gui::TFormGo go;
    gui::FormGo = &go;
    child<QCheckBox>(form.get(), "CBDebug")->setChecked(ticked);
    // The flag is preset to the opposite of the expected value, so the comparison proves that the
    // run wrote it.
    host::DebugLog = !debugLog;
    child<QAction>(form.get(), "Run2")->trigger();
    gui::FormGo = nullptr;
    QCOMPARE(host::DebugLog, debugLog);
    // The global is reset so that later tests start with logging off.
    host::DebugLog = false;
}

void FormTavroloTest::helpEntries() {
    // Malformed HELP lines, those without an equals sign or without a comma, are skipped. That is
    // why Tables lands in the second entry.
    std::string config = "TAVROLO_PATH = ./docs\n"
                         "HELP = Manual,manual.htm\n"
                         "HELP without an equals sign, x.htm\n"
                         "HELP = no comma here\n"
                         "HELP = Tables, tables.htm\n";
    // Nine more entries, H3 to H11, bring the total to eleven. With ten menu slots, the last one
    // has no place and H10 fills the tenth.
    for (int k = 3; k <= 11; ++k) {
        config += "HELP = H" + std::to_string(k) + ",h" + std::to_string(k) + ".htm\n";
    }
    guitest::ProgramDir program(config);
    std::filesystem::create_directory(program.prog() + "docs");
    program.write("docs/manual.htm", "<p>manual</p>\n");
    // The file name starts with a blank, matching the text after the comma in its HELP line.
    program.write("docs/ tables.htm", "<p>tables</p>\n");
    auto form = shownForm({});

    auto* first = child<QAction>(form.get(), "Help11");
    QVERIFY(first->isVisible());
    // The menu caption is the configured title with a blank in front.
    QCOMPARE(first->text(), QString(" Manual"));
    QCOMPARE(child<QAction>(form.get(), "Help21")->text(), QString(" Tables"));
    QCOMPARE(child<QAction>(form.get(), "Help101")->text(), QString(" H10"));
    int visible = 0;
    // Entry k is named "Help" followed by k and then "1", so this counts Help11 up to Help101.
    for (int k = 1; k <= 10; ++k) {
        visible +=
            child<QAction>(form.get(), (QString("Help%1").arg(k) + "1").toLatin1().constData())
                ->isVisible();
    }
    QCOMPARE(visible, 10);

    // FakeOpener records the paths that would be opened instead of launching a viewer.
    guitest::FakeOpener opener;
    first->trigger();
    // Opening happens asynchronously, so QTRY waits until the path has been recorded.
    QTRY_COMPARE(opener.opened().size(), 1);
    child<QAction>(form.get(), "Help21")->trigger();
    QTRY_COMPARE(opener.opened().size(), 2);
    const QString docs = QString::fromStdString(program.prog()) + "docs/";
    QCOMPARE(opener.opened()[0], docs + "manual.htm");
    // The blank after the comma stays part of the file name.
    QCOMPARE(opener.opened()[1], docs + " tables.htm");
    // Waits until the window has no opener still running, so none outlives the test.
    QTRY_VERIFY(guitest::openersDone(form.get()));
}

void FormTavroloTest::helpDocument_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<bool>("opened");

    QTest::newRow("document present") << "manual.htm" << true;
    // A document stored under another letter case is still found, and its on-disk spelling is the
    // path that gets opened.
    QTest::newRow("document under another case") << "MANUAL.HTM" << true;
    QTest::newRow("document missing") << "" << false;
    // A trailing slash asks the test to create a directory of that name instead of a file.
    QTest::newRow("a directory of that name") << "manual.htm/" << false;
}

void FormTavroloTest::helpDocument() {
    QFETCH(QString, onDisk);
    QFETCH(bool, opened);

    guitest::ProgramDir program("HELP = Manual,manual.htm\n");
    if (onDisk.endsWith('/')) {
        std::filesystem::create_directory(program.prog() + onDisk.toStdString());
    } else if (!onDisk.isEmpty()) {
        program.write(onDisk.toStdString(), "<p>manual</p>\n");
    }
    auto form = shownForm({});
    QString message;
    QString title;
    QWidget* parent = nullptr;
    // Each modal dialog that appears is captured, its text, title and parent are kept, and it is
    // closed with done(0) so the trigger returns.
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        title = modal->windowTitle();
        parent = modal->parentWidget();
        static_cast<QDialog*>(modal)->done(0);
    });
    guitest::FakeOpener opener;
    child<QAction>(form.get(), "Help11")->trigger();

    const QString prog = QString::fromStdString(program.prog());
    if (opened) {
        QTRY_VERIFY(guitest::openersDone(form.get()));
        QCOMPARE(opener.opened(), QStringList{prog + onDisk});
        QCOMPARE(message, QString());
        return;
    }
    // For a missing document, nothing is opened. The message names the expected path and says it
    // does not exist, the box carries the application name as its title, and the window is its
    // parent.
    QCOMPARE(opener.opened().size(), 0);
    QVERIFY2(message.contains(prog + "manual.htm"), qPrintable(message));
    QVERIFY2(message.contains("does not exist"), qPrintable(message));
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(parent, form.get());
}

void FormTavroloTest::relativeLibraryDirectorySurvivesARun() {
    // The library and help directory is configured relatively, while the table sits in a
    // subdirectory t that a run makes current.
    guitest::ProgramDir program("TAVROLO_PATH = docs\nHELP = Manual,manual.htm\n");
    const std::string docs = program.dir() + "/docs/";
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(program.dir() + "/t");
    testsupport::writeFile(docs + "my.lib", "LIBRARY MY\n2\n\n");
    testsupport::writeFile(docs + "manual.htm", "<p>manual</p>\n");
    auto form = shownForm({QString::fromStdString(program.dir()) + "/t/x.tbl"});
    // Before the run, the relative directory yields my.lib as the only and chosen library.
    QCOMPARE(child<QComboBox>(form.get(), "CBLibrary")->currentText(), QString("my.lib"));

    gui::TFormGo go;
    gui::FormGo = &go;
    child<QAction>(form.get(), "Run2")->trigger();
    gui::FormGo = nullptr;
    guitest::FakeOpener opener;
    // After the run has entered t, Help must still open the document from the first docs
    // directory.
    child<QAction>(form.get(), "Help11")->trigger();
    QTRY_VERIFY(guitest::openersDone(form.get()));
    QCOMPARE(opener.opened(), QStringList{QString::fromStdString(docs) + "manual.htm"});
}

void FormTavroloTest::editOpensTable_data() {
    QTest::addColumn<bool>("exists");
    // An empty answer means no question is expected, because the table already exists.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opened");

    QTest::newRow("existing table") << true << "" << true;
    QTest::newRow("missing table, created") << false << "yes" << true;
    QTest::newRow("missing table, declined") << false << "no" << false;
}

void FormTavroloTest::editOpensTable() {
    QFETCH(bool, exists);
    QFETCH(QString, answer);
    QFETCH(bool, opened);

    guitest::ProgramDir program;
    // The blank in the name checks that the path reaches the opener in one piece.
    const std::string table = program.dir() + "/my table.tbl";
    if (exists) {
        testsupport::writeFile(table, "TABLE\n");
    }
    auto form = shownForm({QString::fromStdString(table)});
    QString asked;
    // Only the Yes/No question gets the row's answer; any other modal dialog is just closed.
    guitest::ModalAnswer reply([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            static_cast<QDialog*>(modal)->done(0);
            return;
        }
        asked = box->text();
        box->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    guitest::FakeOpener opener;
    child<QAction>(form.get(), "Edit1")->trigger();

    // A question is asked exactly when the table is missing.
    QCOMPARE(asked.isEmpty(), answer.isEmpty());
    QTRY_VERIFY(guitest::openersDone(form.get()));
    QCOMPARE(opener.opened().size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(opener.opened()[0], QString::fromStdString(table));
    }
    // Answering Yes creates the table as an empty file before it is opened.
    QCOMPARE(testsupport::exists(table), exists || answer == "yes");
    if (!exists && answer == "yes") {
        QCOMPARE(testsupport::readFile(table), std::string());
    }
}

void FormTavroloTest::missingConfigurationKeepsDefaults() {
    // This program directory gets no configuration file, as the expected message confirms.
    guitest::ProgramDir program({}, false);
    program.write("GENERICS.LIB", "LIBRARY GENERICS\n4\n\n");
    QString message;
    // The answerer is installed before the window is built, because the message appears during
    // start-up.
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        static_cast<QDialog*>(modal)->done(0);
    });
    auto form = shownForm({});
    QCOMPARE(message, QString("TAVROLO.CFG not found!"));
    // Without a configuration, the default table and library still apply. The debug controls and
    // Help entries stay hidden.
    QCOMPARE(form->tableFile(), QString::fromStdString(program.prog()) + "unknown.tbl");
    QCOMPARE(child<QComboBox>(form.get(), "CBLibrary")->currentText(), QString("GENERICS.LIB"));
    QVERIFY(!child<QWidget>(form.get(), "EditCmd")->isVisibleTo(form.get()));
    QVERIFY(!child<QAction>(form.get(), "Help11")->isVisible());
}

void FormTavroloTest::failingOpenerIsReported_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("heading");

    // Placeholders in the heading are filled in with the real directories once the test has
    // created them.
    QTest::newRow("Edit, opener fails") << "Edit1"
                                        << "x.tbl" << 3 << "Cannot open <dir>/x.tbl";
    QTest::newRow("Help, opener fails")
        << "Help11"
        << "manual.htm" << 4 << "Cannot open <prog>manual.htm in the web browser";
    QTest::newRow("Edit, opener succeeds") << "Edit1"
                                           << "x.tbl" << 0 << "";
    QTest::newRow("Help, opener succeeds") << "Help11"
                                           << "manual.htm" << 0 << "";
}

void FormTavroloTest::failingOpenerIsReported() {
    QFETCH(QString, command);
    QFETCH(QString, document);
    QFETCH(int, exitStatus);
    QFETCH(QString, heading);

    guitest::ProgramDir program("HELP = Manual,manual.htm\n");
    program.write("manual.htm", "<p>manual</p>\n");
    const std::string table = program.dir() + "/x.tbl";
    testsupport::writeFile(table, "TABLE\n");
    heading.replace("<dir>", QString::fromStdString(program.dir()))
        .replace("<prog>", QString::fromStdString(program.prog()));
    auto form = shownForm({QString::fromStdString(table)});
    QString message;
    QWidget* parent = nullptr;
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        parent = modal->parentWidget();
        static_cast<QDialog*>(modal)->done(0);
    });
    // The fake opener ends with the row's exit status, where 0 means success.
    guitest::FakeOpener opener(exitStatus);
    child<QAction>(form.get(), command.toLatin1().constData())->trigger();

    QTRY_VERIFY(guitest::openersDone(form.get()));
    QCOMPARE(opener.opened().size(), 1);
    QVERIFY(opener.opened()[0].endsWith("/" + document));
    if (exitStatus == 0) {
        QCOMPARE(message, QString());
        return;
    }
    // The report follows the opener's end asynchronously, so QTRY waits for the message.
    QTRY_VERIFY(!message.isEmpty());
    // A failure is reported as the heading, a colon and the exit status, in a box parented to the
    // window.
    QVERIFY2(message.startsWith(heading + ": "), qPrintable(message));
    QVERIFY2(message.contains(QString("exit status %1").arg(exitStatus)), qPrintable(message));
    QCOMPARE(parent, form.get());
}

void FormTavroloTest::keepsTheSizeAndPlaceTheUserGives() {
    guitest::ProgramDir program("DEBUG = ON\n");
    auto form = shownForm({QString::fromStdString(program.dir()) + "/x.tbl"});
    // A second window takes the focus, so that activating the form again fires its activation
    // handling.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The user's size is 150 by 90 pixels larger than the start size, at a new place.
    form->resize(form->size() + QSize(150, 90));
    form->move(120, 70);
    const QRect given = form->geometry();

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Reactivation must neither move nor resize the window.
    QCOMPARE(form->geometry(), given);
    // The debug controls stay as the configuration set them.
    QVERIFY(child<QWidget>(form.get(), "EditCmd")->isVisibleTo(form.get()));
    // A format change that shows other panels must not resize the window either.
    child<QRadioButton>(form.get(), "CBOptionF")->click();
    QCOMPARE(form->geometry(), given);
}

void FormTavroloTest::columnsStayWhenTheFormatChanges() {
    guitest::ProgramDir program;
    // A state table enables every group, so all the listed controls are active.
    auto form = stateTableForm(program);
    // Waiting for exposure lets the first layout settle before positions are taken.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize size = form->size();
    // Every control that each format shows, where it stands in the window.
    const char* steady[] = {
        "GroupBox1", "GroupBox2",    "GroupBoxState", "RadioButton21", "CBOptionS", "RadioButton4",
        "CBOptionP", "RadioButton6", "CBOptionO",     "CBOptionT",     "CBOptionF", "CBOptionD",
        "CBOptionE", "CBOptionA",    "RadioButton18", "CBoptionM",     "Label3",    "Label10"};
    // Each control's position relative to the window and its size are turned into text, so a
    // failing comparison names the control that moved.
    auto places = [&] {
        QStringList where;
        for (const char* name : steady) {
            QWidget* widget = child<QWidget>(form.get(), name);
            const QRect r(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
            where << QString("%1 %2,%3 %4x%5")
                         .arg(name)
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        }
        return where;
    };
    const QStringList first = places();
    // The loop ends back on the table format and checks that the start layout returns.
    for (const char* format : {"CBOptionF", "CBOptionD", "CBOptionE", "CBOptionA", "CBOptionT"}) {
        child<QRadioButton>(form.get(), format)->click();
        // Processing events lets the layout apply the shown and hidden panels before measuring.
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), size);
        QCOMPARE(places(), first);
    }
}

void FormTavroloTest::mooreGreyedWithSom() {
    guitest::ProgramDir program;
    auto form = stateTableForm(program);
    auto* moore = child<QRadioButton>(form.get(), "CBoptionM");
    moore->click();
    QVERIFY(moore->isEnabled());
    // Each output minimised on its own leaves no room for a Moore realisation.
    child<QRadioButton>(form.get(), "CBOptionS")->click();
    QVERIFY(!moore->isEnabled());
    // The No button and the Moore label are greyed together with Yes.
    QVERIFY(!child<QRadioButton>(form.get(), "RadioButton18")->isEnabled());
    QVERIFY(!child<QLabel>(form.get(), "Label10")->isEnabled());
    QCOMPARE(moore->palette().color(QPalette::Disabled, QPalette::WindowText),
             QColor(128, 128, 128));
    // Other state-machine options, such as the flip-flop type, stay usable under SOM.
    QVERIFY(child<QRadioButton>(form.get(), "FlipT")->isEnabled());
    // The choice is kept for MOM.
    child<QRadioButton>(form.get(), "RadioButton21")->click();
    QVERIFY(moore->isEnabled());
    QVERIFY(moore->isChecked());
    // Back under MOM, the kept Moore choice returns /M to the line.
    QCOMPARE(::commandLine(form.get()), QString(" /M t.tbl D "));
}

void FormTavroloTest::libraryListInNameOrder() {
    // The default b.lib matches both b.lib and B.LIB when case is ignored.
    guitest::ProgramDir program("DEFAULT_LIB = b.lib\n");
    for (const char* name :
         {"b.lib", "CMOS.LIB", "a2.lib", "B.LIB", "Zeta.lib", "a.Lib", "c.lib"}) {
        program.write(name, "LIBRARY X\n2\n\n");
    }
    auto form = shownForm({QString::fromStdString(program.dir()) + "/x.tbl"});
    auto* list = child<QComboBox>(form.get(), "CBLibrary");
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    // Letters compare without regard to case; names equal so are in byte order.
    QCOMPARE(items,
             (QStringList{"a.Lib", "a2.lib", "B.LIB", "b.lib", "c.lib", "CMOS.LIB", "Zeta.lib"}));
    // Of two names that match the default, the later one is chosen.
    QCOMPARE(list->currentText(), QString("b.lib"));
}

void FormTavroloTest::labelsKeepApartFromTheirControls() {
    guitest::ProgramDir program;
    auto form = stateTableForm(program);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Each row gives the format that shows the panel, the label and the control that label
    // describes.
    const struct {
        const char* format;
        const char* label;
        const char* control;
    } rows[] = {
        {"CBOptionT", "Label3", "RadioButton21"},  {"CBOptionT", "Label4", "RadioButton4"},
        {"CBOptionT", "Label5", "RadioButton6"},   {"CBOptionT", "Label9", "FlipD"},
        {"CBOptionT", "Label10", "RadioButton18"}, {"CBOptionF", "Label6", "CBLibrary"},
        {"CBOptionF", "Label7", "CBOptionsI"},     {"CBOptionF", "Label8", "EditNNE"},
        {"CBOptionF", "Label11", "RadioButton20"},
    };
    for (const auto& row : rows) {
        child<QRadioButton>(form.get(), row.format)->click();
        QCoreApplication::processEvents();
        auto* label = child<QLabel>(form.get(), row.label);
        QWidget* control = child<QWidget>(form.get(), row.control);
        // The rectangle covers only the label's text width, from font metrics, not the whole label
        // widget.
        const QRect text(label->mapTo(form.get(), label->contentsRect().topLeft()),
                         QSize(label->fontMetrics().horizontalAdvance(label->text()),
                               label->contentsRect().height()));
        const QRect place(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        // Ten pixels beside the text, or a line of its own above the control.
        const bool beside = text.adjusted(0, 0, 10, 0).right() < place.left();
        const bool above = text.bottom() + 2 < place.top();
        // A failure message gives both positions, so the overlapping pair can be found.
        QVERIFY2(beside || above, qPrintable(QString("%1 at %2,%3 to %4,%5; %6 at %7,%8")
                                                 .arg(row.label)
                                                 .arg(text.left())
                                                 .arg(text.top())
                                                 .arg(text.right())
                                                 .arg(text.bottom())
                                                 .arg(row.control)
                                                 .arg(place.left())
                                                 .arg(place.top())));
    }
}

void FormTavroloTest::clickingTheChosenButtonKeepsIt() {
    guitest::ProgramDir program;
    auto form = stateTableForm(program);
    // Buttons disabled at the moment they come up in the loop, such as the Moore buttons after SOM
    // was clicked, are skipped.
    for (QRadioButton* button : form->findChildren<QRadioButton*>()) {
        if (!button->isEnabled()) {
            continue;
        }
        // The first click chooses the button. The second click, on an already chosen radio button,
        // must neither clear it nor change the command line.
        button->click();
        QVERIFY2(button->isChecked(), qPrintable(button->objectName()));
        const QString line = ::commandLine(form.get());
        button->click();
        QVERIFY2(button->isChecked(), qPrintable(button->objectName()));
        QCOMPARE(::commandLine(form.get()), line);
    }
}

// QTEST_MAIN creates the application and runs the test slots. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(FormTavroloTest)
#include "FormTavroloTest.moc"
