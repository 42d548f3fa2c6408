// The output window: lines as the tools write them, runs in the table's directory, Save Output
// and File, Open through the main window.
#include "gui/ProgramStart.h"
#include "gui/UFormGo.h"
#include "gui/UFormTavrolo.h"
#include "host/SubExec.h"
#include "host/TextFile.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

/// Stands in for the pipeline driver: prints its parameters, the current directory and a line
/// whose bytes are no valid UTF-8; with the parameter "quiet" it prints nothing.
class FakeDriver final : public host::TSubExec {
public:
    // The number of Main calls, shared by every instance. Tests that count runs reset it first.
    static inline int runs = 0;
    /// Called inside every run, as a user action that arrives while the run goes on would be.
    static inline std::function<void()> duringRun;

    // Calls duringRun before anything else, so a test can act while the run is under way. Then,
    // unless "quiet" is the only parameter, it prints the bracketed parameters, the current
    // directory and one line written in two pieces.
    void Main() override {
        ++runs;
        if (duringRun) {
            duringRun();
        }
        if (GetParamCount() == 1 && GetParam(1) == "quiet") {
            return;
        }
        std::string words;
        // Parameters are numbered from 1 up to GetParamCount().
        for (int i = 1; i <= GetParamCount(); ++i) {
            words += "[" + GetParam(i) + "]";
        }
        host::consoleLine(words);
        host::consoleLine(host::CurrentDir());
        // No line end here, so the next consoleLine continues this line; runsInTheTableDirectory
        // expects both pieces joined as one line.
        host::consoleWrite("caf\xE9 ");
        host::consoleLine("|  x\x01");
    }
};

/// Calls `onPaint` before every paint of the watched widget.
class PaintWatch final : public QObject {
public:
    // The filter sits on the widget itself, so it sees each paint event before the widget handles
    // it.
    PaintWatch(QWidget* widget, std::function<void()> onPaint) : onPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            onPaint();
        }
        // Returning false lets the paint go ahead after onPaint has run.
        return false;
    }

private:
    std::function<void()> onPaint;
};

/// Plays a window system that puts a new window on the screen late: the first expose of the
/// window is held back for a few turns of the event loop, then delivered.
class LateWindowSystem final : public QObject {
public:
    // The filter is installed application-wide because expose events go to the QWindow, which is
    // not a child of the widget.
    LateWindowSystem(QWidget* window, int turns) : window(window), turns(turns) {
        qApp->installEventFilter(this);
    }
    // Removing the filter keeps it from outliving the test that made it.
    ~LateWindowSystem() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first expose of this window's handle is swallowed; every later expose passes
        // through.
        if (event->type() == QEvent::Expose && !held && watched == window->windowHandle()) {
            held = true;
            // A posted User event starts the countdown on the next turn of the loop.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            return true;
        }
        return false;
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        // Each posted event waits for the next turn of the loop.
        if (--turns > 0) {
            // With turns at 5, four User events are reposted, and the expose is sent when the
            // fifth arrives.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        } else if (QWindow* handle = window->windowHandle()) {
            // The expose covers the whole window and is sent at once, so the window paints before
            // this handler returns.
            QExposeEvent expose(QRegion(QRect(QPoint(), handle->size())));
            QCoreApplication::sendEvent(handle, &expose);
        }
        return true;
    }

private:
    QWidget* window;
    int turns;
    bool held = false;
};

/// The directory's entries with their bytes.
std::map<std::string, std::string> listDirectory(const std::string& dir) {
    // A std::map keeps entries sorted by name, so two listings of an unchanged directory compare
    // equal. Anything that is not a regular file shows as "<other>".
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        entries[entry.path().filename().string()] =
            entry.is_regular_file() ? testsupport::readFile(entry.path().string()) : "<other>";
    }
    return entries;
}

// The output window's text widget, found by its object name.
QPlainTextEdit* memo(gui::TFormGo& go) {
    return go.findChild<QPlainTextEdit*>(QStringLiteral("MemoOutput"));
}

/// Queues a click at `at` in `widget`, as the window system does for one the program has not
/// taken yet.
void postClick(QWidget* widget, QPoint at) {
    // Press, then release, both posted. They are handled only when an event loop runs, unlike
    // QTest clicks, which are delivered at once. The press carries the left button and the release
    // carries none.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

void postClick(QWidget* widget) {
    postClick(widget, widget->rect().center());
}

// The text is what a character key would type; Return and F9 need none.
void postKey(QWidget* widget, Qt::Key key, const QString& text = {}) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QCoreApplication::postEvent(widget, new QKeyEvent(type, key, Qt::NoModifier, text));
    }
}

} // namespace

class FormGoTest : public QObject {
    Q_OBJECT
private slots:
    // The driver is registered under the tool name, so every run started from either window goes
    // through FakeDriver.
    void initTestCase() { host::RegisterTool<FakeDriver>("TAVROLO"); }
    void memoFollowsTheLines();
    void runsInTheTableDirectory();
    void secondRunKeepsPlaceAndReplacesLines();
    void runWithoutDirectoryStaysInCurrentOne();
    void saveOutputWritesTheBytes();
    void saveFailureIsReported();
    void openChoosesTableAndClearsLines();
    void saveOutputOfAnEmptyWindow_data();
    void saveOutputOfAnEmptyWindow();
    void noSecondRunInsideARun();
    void onlyTheMainWindowEndsTheProgram();
    void lastLineShownDuringALongStep_data();
    void lastLineShownDuringALongStep();
    void busyCursorDuringARun();
    void tableNameThatToolsWouldSplitIsRefused_data();
    void tableNameThatToolsWouldSplitIsRefused();
    void inputDuringARunIsDropped();
    void questionDuringARunTakesInput_data();
    void questionDuringARunTakesInput();
    void shortcutsFromEitherWindow_data();
    void shortcutsFromEitherWindow();
    void saveOutputNeverReplacesTheTable_data();
    void saveOutputNeverReplacesTheTable();
    void fileDialogLeavesNoListOfNames_data();
    void fileDialogLeavesNoListOfNames();
};

// MemoLines keeps each line's raw bytes, while the memo shows them decoded, with invalid bytes as
// U+FFFD. set replaces a line in place.
void FormGoTest::memoFollowsTheLines() {
    gui::TFormGo go;
    gui::MemoLines& lines = go.lines();
    lines.add("first");
    lines.add("sec");
    lines.set(1, "second \xFF");
    lines.add("tab\there");
    QCOMPARE(memo(go)->toPlainText(), QString("first\nsecond \uFFFD\ntab\there"));
    QCOMPARE(lines.count(), 3);
    QCOMPARE(lines.get(1), std::string("second \xFF"));
    // A carriage return and a multi-byte sequence inside one line each show as one U+FFFD, so the
    // memo keeps one block per line: three in all.
    lines.set(0, "a\rb\xE2\x80\xA9"
                 "c");
    QCOMPARE(memo(go)->document()->blockCount(), 3);
    QCOMPARE(memo(go)->document()->firstBlock().text(), QString("a\uFFFDb\uFFFDc"));
    lines.clear();
    QCOMPARE(memo(go)->toPlainText(), QString());
    // Two empty lines still make two blocks, not one empty document.
    lines.add("");
    lines.add("");
    QCOMPARE(memo(go)->document()->blockCount(), 2);
}

void FormGoTest::runsInTheTableDirectory() {
    guitest::ProgramDir program;
    const std::string tables = program.dir() + "/t";
    std::filesystem::create_directory(tables);
    gui::TFormGo go;
    // The arguments are position, directory, parameter string and caption. Extra blanks in " /S
    // x.tbl D " are dropped, giving three parameters. The directory's trailing slash does not
    // appear in the current directory the driver sees.
    go.StartRun(60, 90, QString::fromStdString(tables + "/"), " /S x.tbl D ", "x.tbl");
    // The run shows the window itself.
    QVERIFY(go.isVisible());
    QCOMPARE(go.windowTitle(), QString("x.tbl"));
    QCOMPARE(host::CurrentDir(), tables);
    const auto& bytes = go.lines().bytes();
    QCOMPARE(bytes.size(), std::size_t(3));
    QCOMPARE(bytes[0], std::string("[/S][x.tbl][D]"));
    QCOMPARE(bytes[1], tables);
    QCOMPARE(bytes[2], std::string("caf\xE9 |  x\x01"));
    QCOMPARE(memo(go)->document()->lastBlock().text(), QString("caf\uFFFD |  x\uFFFD"));
}

void FormGoTest::secondRunKeepsPlaceAndReplacesLines() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    const QString dir = QString::fromStdString(program.dir()) + "/";
    // The position is applied only when the window is hidden. A second run while it is visible
    // keeps where the user moved it, while after hide() the new position applies.
    go.StartRun(60, 90, dir, "a.tbl D", "a.tbl");
    QCOMPARE(go.pos(), QPoint(60, 90));
    go.move(200, 210);
    go.StartRun(60, 90, dir, "quiet", "b.tbl");
    QCOMPARE(go.pos(), QPoint(200, 210));
    QCOMPARE(go.windowTitle(), QString("b.tbl"));
    // A run that prints nothing still clears the previous run's lines.
    QCOMPARE(go.lines().count(), 0);
    QCOMPARE(memo(go)->toPlainText(), QString());

    go.hide();
    go.StartRun(70, 100, dir, "quiet", "b.tbl");
    QCOMPARE(go.pos(), QPoint(70, 100));
}

void FormGoTest::runWithoutDirectoryStaysInCurrentOne() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    go.StartRun(0, 0, QString(), "x.tbl D", "x.tbl");
    QCOMPARE(go.lines().get(1), program.dir());
    go.StartRun(0, 0, QString::fromStdString(program.dir()) + "/missing/", "x.tbl D", "x.tbl");
    QCOMPARE(go.lines().get(1), program.dir());
}

void FormGoTest::saveOutputWritesTheBytes() {
    guitest::ProgramDir program;
    const QString table = QString::fromStdString(program.dir()) + "/x.tbl";
    gui::TFormGo go;
    // The main window reaches the output window through this global. It is reset before go is
    // destroyed.
    gui::FormGo = &go;
    gui::TFormTavrolo form({table});
    form.show();
    // Run2 is Minimize; its parameters are the table's name and D, as the saved first line shows.
    form.findChild<QAction*>("Run2")->trigger();

    QString dialogName;
    QString preset;
    guitest::ModalAnswer acceptSave([&](QWidget* modal) {
        dialogName = modal->objectName();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            preset = dialog->selectedFiles().value(0);
        }
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
    });
    form.findChild<QAction*>("SaveOutput1")->trigger();
    gui::FormGo = nullptr;

    QCOMPARE(dialogName, QString("SaveDialog1"));

    // Save offers the table's name with .txt in the table's directory. It writes the raw bytes of
    // each line, with CR LF after each.
    const std::string saved = program.dir() + "/x.txt";
    QCOMPARE(preset, QString::fromStdString(saved));
    QCOMPARE(testsupport::readFile(saved),
             "[x.tbl][D]\r\n" + program.dir() + "\r\ncaf\xE9 |  x\x01\r\n");
}

void FormGoTest::saveFailureIsReported() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    go.lines().add("line");
    QString error;
    // A directory that does not exist makes saveLines return false with a message in error.
    QVERIFY(!go.saveLines(QString::fromStdString(program.dir()) + "/no/such/dir/x.txt", error));
    QVERIFY(!error.isEmpty());
    QVERIFY(go.saveLines(QString::fromStdString(program.dir()) + "/x.txt", error));
    QCOMPARE(testsupport::readFile(program.dir() + "/x.txt"), std::string("line\r\n"));
}

void FormGoTest::openChoosesTableAndClearsLines() {
    guitest::ProgramDir program;
    const std::string chosen = program.dir() + "/counter.tbl";
    // The chosen file's text begins a state table, which enables the state group box after Open.
    testsupport::writeFile(chosen, "TABLE\nSTATES\n");
    gui::TFormGo go;
    gui::FormGo = &go;
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();
    form.findChild<QAction*>("Run2")->trigger();
    QCOMPARE(go.windowTitle(), QString("x.tbl"));

    QString dialogName;
    QString preset;
    guitest::ModalAnswer chooseTable([&](QWidget* modal) {
        dialogName = modal->objectName();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            preset = dialog->selectedFiles().value(0);
            // A dialog whose name field has the focus leaves the field alone.
            if (QWidget* focus = dialog->focusWidget()) {
                focus->clearFocus();
            }
            dialog->selectFile(QString::fromStdString(chosen));
        }
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
    });
    form.findChild<QAction*>("Open1")->trigger();
    gui::FormGo = nullptr;

    QCOMPARE(dialogName, QString("OpenDialog1"));

    // x.tbl does not exist, so the dialog started at unknown.tbl in its directory.
    QCOMPARE(preset, QString::fromStdString(program.dir()) + "/unknown.tbl");
    // Open changes the table and the main caption, empties the output window and renames it after
    // the new table.
    QCOMPARE(form.tableFile(), QString::fromStdString(chosen));
    QCOMPARE(form.windowTitle(), QString("Tavrolo 4.61  -  counter.tbl"));
    QCOMPARE(go.lines().count(), 0);
    // The output window's caption names the table whose lines it will show.
    QCOMPARE(go.windowTitle(), QString("counter.tbl"));
    QVERIFY(form.findChild<QWidget*>("GroupBoxState")->isEnabled());
}

void FormGoTest::saveOutputOfAnEmptyWindow_data() {
    QTest::addColumn<QString>("before");

    QTest::newRow("before the first run") << "nothing";
    QTest::newRow("after a run that printed nothing") << "quiet run";
    QTest::newRow("after File, Open") << "run and open";
}

// Each row reaches an empty output window in a different way, then tries Save Output.
void FormGoTest::saveOutputOfAnEmptyWindow() {
    QFETCH(QString, before);

    guitest::ProgramDir program;
    const QString dir = QString::fromStdString(program.dir()) + "/";
    testsupport::writeFile(program.dir() + "/y.tbl", "TABLE\nINPUT a\nOUTPUT y\n0 1\nEND\n");
    // ProgramWindows builds both windows together, so no global has to be set by hand here.
    gui::ProgramWindows windows({dir + "x.tbl"});
    gui::TFormTavrolo& form = windows.formTavrolo;
    form.show();
    if (before == "quiet run") {
        windows.formGo.StartRun(0, 0, dir, "quiet", "x.tbl");
    } else if (before == "run and open") {
        form.findChild<QAction*>("Run2")->trigger();
        QVERIFY(windows.formGo.lines().count() > 0);
        guitest::ModalAnswer chooseY([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            if (QWidget* focus = dialog->focusWidget()) {
                focus->clearFocus();
            }
            dialog->selectFile(dir + "y.tbl");
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        form.findChild<QAction*>("Open1")->trigger();
        QCOMPARE(form.tableFile(), dir + "y.tbl");
    }
    QCOMPARE(windows.formGo.lines().count(), 0);

    QStringList shown;
    QString message;
    // Any modal is recorded by name and accepted, so a save dialog shown by mistake would write a
    // file.
    guitest::ModalAnswer answer([&](QWidget* modal) {
        shown << modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        // A save dialog, were one shown, takes the name it offers.
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
    });
    const auto filesBefore = listDirectory(program.dir());
    form.findChild<QAction*>("SaveOutput1")->trigger();

    // No save dialog appears. A message names the empty window and points to Minimize, and the
    // directory is left exactly as it was.
    QVERIFY2(!shown.contains("SaveDialog1"), qPrintable(shown.join(", ")));
    QVERIFY2(message.contains("The output window is empty, so no file is written."),
             qPrintable(message));
    QVERIFY2(message.contains("Minimize"), qPrintable(message));
    QCOMPARE(listDirectory(program.dir()), filesBefore);
}

// Inside a run, neither Minimize nor Open may start anything: no second run and no file dialog.
void FormGoTest::noSecondRunInsideARun() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    gui::FormGo = &go;
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();
    bool dialogShown = false;
    FakeDriver::runs = 0;
    bool tried = false;
    // Left in place until the run is over: the function must outlive its own call.
    FakeDriver::duringRun = [&] {
        // Only the first call acts, so the triggers below could not nest further even if a run did
        // start.
        if (tried) {
            return;
        }
        tried = true;
        guitest::ModalAnswer dismiss([&](QWidget* modal) {
            dialogShown = true;
            static_cast<QDialog*>(modal)->done(0);
        });
        // Both actions fire while FakeDriver::Main is still on the stack.
        form.findChild<QAction*>("Run2")->trigger();
        form.findChild<QAction*>("Open1")->trigger();
    };
    form.findChild<QAction*>("Run2")->trigger();
    FakeDriver::duringRun = nullptr;
    QCOMPARE(FakeDriver::runs, 1);
    QVERIFY(!dialogShown);
    // The three lines of the one run that did happen.
    QCOMPARE(go.lines().count(), 3);

    // Once the run is over, Minimize runs again.
    form.findChild<QAction*>("Run2")->trigger();
    gui::FormGo = nullptr;
    QCOMPARE(FakeDriver::runs, 2);
}

// Closing the output window must not end the program's loop; closing the main window must.
void FormGoTest::onlyTheMainWindowEndsTheProgram() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();
    go.StartRun(0, 0, QString(), "quiet", "x.tbl");

    // The program's loop ends when its last window that ends it closes.
    bool loopOutlivedOutputWindow = false;
    // Both timers fire in order on the loop's first turn. The second one runs only if closing the
    // output window left the loop going.
    QTimer::singleShot(0, &go, [&] { go.close(); });
    QTimer::singleShot(0, &form, [&] {
        loopOutlivedOutputWindow = true;
        // The output window is shown again before the main window closes, so the main window ends
        // the loop even while the other is open.
        go.show();
        form.close();
    });
    // Only against a hang: a loop that does not end fails the comparison below. The guard must
    // not outlive the test, or it would end a later test's dialog.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    // exec returns 0 through the normal end, or 1 if the guard fires.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(loopOutlivedOutputWindow);
}

// The step is either the expander's pause or an outside program. On a first run, LateWindowSystem
// delays the window's first expose.
void FormGoTest::lastLineShownDuringALongStep_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("firstRun");

    QTest::newRow("the expander's pause") << "pause" << false;
    QTest::newRow("the minimiser, an outside program") << "program" << false;
    // The window is shown by the run itself, and the window system takes its time to show it.
    QTest::newRow("the expander's pause, first run") << "pause" << true;
    QTest::newRow("the minimiser, first run") << "program" << true;
}

void FormGoTest::lastLineShownDuringALongStep() {
    QFETCH(QString, step);
    QFETCH(bool, firstRun);

    guitest::ProgramDir program;
    const std::string released = program.dir() + "/released";
    // Holds the run inside its step until the memo has painted the step's line (or, should it
    // never do so, for about ten seconds).
    const std::string waiter = program.dir() + "/waiter";
    // Polls every 0.02 s for the released file, giving up after 500 tries, about ten seconds.
    testsupport::writeFile(waiter, "#!/bin/sh\ni=0\nwhile [ ! -e '" + released +
                                       "' ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done\n");
    // Owner read, write and execute, so RunTool can start the script.
    std::filesystem::permissions(waiter, std::filesystem::perms::owner_all);
    const QString stepLine = "CHECKING COMPLETENESS OF INPUT TABLE";
    bool shown = false;
    int readings = 0;
    int ticks = 0;
    // The pause's clock stands still until the line was painted.
    host::SetClockSource([&] {
        if (shown || ++readings > 1'000'000) {
            ++ticks;
        }
        host::LocalTime t;
        // Ticks are hundredths: 250 ticks read as second 2 and 50 hundredths.
        t.second = ticks / 100;
        t.hundredths = ticks % 100;
        return t;
    });

    gui::TFormGo go;
    std::unique_ptr<LateWindowSystem> late;
    // A click made while the window appears, which must not reach its button.
    QPushButton elsewhere;
    bool clicked = false;
    connect(&elsewhere, &QPushButton::clicked, [&] { clicked = true; });
    if (firstRun) {
        // The expose is held back for five turns of the loop. The queued click on elsewhere is
        // pending when the run starts, and the test checks it is never delivered.
        late = std::make_unique<LateWindowSystem>(&go, 5);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        postClick(&elsewhere);
    } else {
        go.show();
        QVERIFY(QTest::qWaitForWindowExposed(&go));
    }
    QStringList paintedLast;
    // Records the last block at every paint. On the first paint that shows the step line, it
    // writes the file that releases the waiter.
    PaintWatch watch(memo(go)->viewport(), [&] {
        paintedLast << memo(go)->document()->lastBlock().text();
        if (paintedLast.back() == stepLine && !shown) {
            shown = true;
            testsupport::writeFile(released, "");
        }
    });
    bool shownInStep = false;
    FakeDriver::duringRun = [&] {
        // Lines in quick succession, as a tool prints them, then a step that prints nothing.
        host::consoleLine("TAVROLO  LOGIC MINIMIZER");
        host::consoleLine(stepLine.toStdString());
        if (step == "pause") {
            host::Pause(200);
        } else {
            host::RunTool(waiter, "");
        }
        shownInStep = shown;
    };
    go.StartRun(0, 0, QString::fromStdString(program.dir()), "quiet", "x.tbl");
    FakeDriver::duringRun = nullptr;
    // Restores the real clock for later tests.
    host::SetClockSource({});

    QVERIFY2(shownInStep, qPrintable(paintedLast.join(" / ")));
    QCOMPARE(go.lines().get(1), stepLine.toStdString());
    QCoreApplication::processEvents();
    QVERIFY(!clicked);
}

void FormGoTest::busyCursorDuringARun() {
    guitest::ProgramDir program;
    gui::ProgramWindows windows({});
    // -1 stands for no override cursor at all.
    auto shape = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor == nullptr ? -1 : static_cast<int>(cursor->shape());
    };
    int inRun = -1;
    int inQuestion = -1;
    int afterQuestion = -1;
    FakeDriver::duringRun = [&] {
        inRun = shape();
        guitest::ModalAnswer answer([&](QWidget* modal) {
            inQuestion = shape();
            static_cast<QDialog*>(modal)->done(QDialog::Accepted);
        });
        // The cover question is asked from inside the run. The cursor is read during the question
        // and after it.
        host::SelectCover();
        afterQuestion = shape();
    };
    windows.formGo.StartRun(0, 0, QString::fromStdString(program.dir()), "quiet", "x.tbl");
    FakeDriver::duringRun = nullptr;

    QCOMPARE(inRun, int(Qt::WaitCursor));
    // The user answers a tool's question with the normal pointer.
    QCOMPARE(inQuestion, int(Qt::ArrowCursor));
    QCOMPARE(afterQuestion, int(Qt::WaitCursor));
    // Once the run is over, no override cursor is left.
    QCOMPARE(shape(), -1);
}

// A blank, comma, semicolon, bar or tab in the file name is refused. The same characters in the
// directory alone are allowed.
void FormGoTest::tableNameThatToolsWouldSplitIsRefused_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("runs");

    QTest::newRow("a blank") << ""
                             << "a b.tbl" << false;
    QTest::newRow("a comma") << ""
                             << "adder,v2.tbl" << false;
    QTest::newRow("a semicolon") << ""
                                 << "a;b.tbl" << false;
    QTest::newRow("a bar") << ""
                           << "a|b.tbl" << false;
    QTest::newRow("a tab") << ""
                           << "a\tb.tbl" << false;
    QTest::newRow("a blank in the directory only") << "my tables"
                                                   << "a.tbl" << true;
    QTest::newRow("a comma in the directory only") << "v1,v2"
                                                   << "a.tbl" << true;
    QTest::newRow("dots, dashes and underscores") << ""
                                                  << "adder_v2-final.x.tbl" << true;
}

void FormGoTest::tableNameThatToolsWouldSplitIsRefused() {
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(bool, runs);

    guitest::ProgramDir program;
    const std::string dir = program.dir() + "/" + directory.toStdString();
    std::filesystem::create_directories(dir);
    const std::string table = dir + "/" + name.toStdString();
    testsupport::writeFile(table, "TABLE\nINPUT a\nOUTPUT y\n0 1\nEND\n");
    // The table the tools would take instead.
    testsupport::writeFile(dir + "/a.tbl", "TABLE\nINPUT a\nOUTPUT y\n0 0\nEND\n");
    gui::TFormGo go;
    gui::FormGo = &go;
    // A refused run leaves this line in place and the output window hidden.
    go.lines().add("from the last run");
    gui::TFormTavrolo form({QString::fromStdString(table)});
    form.show();
    QString message;
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        static_cast<QDialog*>(modal)->done(0);
    });
    FakeDriver::runs = 0;
    form.findChild<QAction*>("Run2")->trigger();
    gui::FormGo = nullptr;

    QCOMPARE(FakeDriver::runs, runs ? 1 : 0);
    if (runs) {
        QCOMPARE(message, QString());
        return;
    }
    // The message names the file and tells the user to rename it.
    QVERIFY2(message.contains(name), qPrintable(message));
    QVERIFY2(message.contains("Rename the file"), qPrintable(message));
    QVERIFY(!go.isVisible());
    QCOMPARE(go.lines().get(0), std::string("from the last run"));
}

// Input posted while the tools run is discarded: F9, a click on SOM and a click on the File menu.
// A click after the run works again.
void FormGoTest::inputDuringARunIsDropped() {
    guitest::ProgramDir program;
    gui::ProgramWindows windows({QString::fromStdString(program.dir()) + "/x.tbl"});
    gui::TFormTavrolo& form = windows.formTavrolo;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMenuBar* bar = form.menuBar();
    auto* som = form.findChild<QRadioButton*>("CBOptionS");
    // Not a format after whose run the window lets pending input through while it still runs.
    form.findChild<QRadioButton*>("CBOptionA")->click();
    FakeDriver::runs = 0;
    bool posted = false;
    FakeDriver::duringRun = [&] {
        if (posted) {
            return;
        }
        posted = true;
        // While the tools work, the user goes back to the main window, presses Minimize once
        // more, clicks SOM and then File.
        form.activateWindow();
        // The main window must be active before the key is posted, as a user's F9 would reach it
        // there.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        postKey(&form, Qt::Key_F9);
        postClick(som);
        postClick(bar, bar->actionGeometry(form.findChild<QMenu*>("File1")->menuAction()).center());
    };
    form.findChild<QAction*>("Run2")->trigger();
    FakeDriver::duringRun = nullptr;
    // The program's loop takes over again.
    QCoreApplication::processEvents();
    // If the File menu did open, it is closed first so it cannot linger into later tests, and only
    // then does the check fail.
    QWidget* menu = QApplication::activePopupWidget();
    if (menu != nullptr) {
        menu->close();
    }

    QCOMPARE(FakeDriver::runs, 1);
    QCOMPARE(menu, nullptr);
    QVERIFY(!som->isChecked());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // Input after the run counts again.
    postClick(som);
    QCoreApplication::processEvents();
    QVERIFY(som->isChecked());
}

void FormGoTest::questionDuringARunTakesInput_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("fromWindowSystem");
    QTest::addColumn<QString>("answer");

    // Input from the window system reaches the dialog's window first and only then the widget
    // in it; queued input is handed to the widgets themselves.
    for (bool fromWindowSystem : {false, true}) {
        const char* way = fromWindowSystem ? "from the window system" : "queued";
        QTest::newRow(qPrintable(QString("the cover question, %1").arg(way)))
            << "cover" << fromWindowSystem << "0";
        QTest::newRow(qPrintable(QString("a line, as the flip-flop type, %1").arg(way)))
            << "line" << fromWindowSystem << "JK";
    }
}

void FormGoTest::questionDuringARunTakesInput() {
    QFETCH(QString, question);
    QFETCH(bool, fromWindowSystem);
    QFETCH(QString, answer);

    guitest::ProgramDir program;
    gui::ProgramWindows windows({QString::fromStdString(program.dir()) + "/x.tbl"});
    windows.formTavrolo.show();
    std::string given;
    FakeDriver::duringRun = [&] {
        // Picks the answer, presses Return, then queues a reject that ends the dialog only if it
        // is still open.
        guitest::ModalAnswer reply([&](QWidget* modal) {
            QWindow* window = modal->windowHandle();
            auto* offCover = modal->findChild<QRadioButton*>("RadioButton3");
            QWidget* line = modal->findChild<QLineEdit*>("Edit1");
            if (fromWindowSystem && offCover != nullptr) {
                // The click goes to the dialog's window, so the radio's centre is mapped into the
                // dialog's coordinates.
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                  offCover->mapTo(modal, offCover->rect().center()));
            } else if (fromWindowSystem) {
                QTest::keyClick(window, 'J');
                QTest::keyClick(window, 'K');
            } else if (offCover != nullptr) {
                postClick(offCover);
            } else {
                postKey(line, Qt::Key_J, "J");
                postKey(line, Qt::Key_K, "K");
            }
            if (fromWindowSystem) {
                QTest::keyClick(window, Qt::Key_Return);
            } else {
                postKey(modal, Qt::Key_Return);
            }
            // Should the input be dropped, the question ends unanswered instead of waiting.
            QMetaObject::invokeMethod(
                modal,
                [modal] {
                    if (modal->isVisible()) {
                        static_cast<QDialog*>(modal)->reject();
                    }
                },
                Qt::QueuedConnection);
        });
        // SelectCover returns "0" for Off Cover, and AskLine returns the typed "JK".
        given = question == "cover" ? host::SelectCover() : host::AskLine();
    };
    windows.formTavrolo.findChild<QAction*>("Run2")->trigger();
    FakeDriver::duringRun = nullptr;
    QCOMPARE(QString::fromStdString(given), answer);
}

void FormGoTest::shortcutsFromEitherWindow_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("fromOutputWindow");
    QTest::addColumn<QString>("command");

    // Five commands, each from both windows, give ten rows.
    const struct {
        const char* keys;
        const char* command;
    } commands[] = {
        {"F9", "Minimize"}, {"F5", "Refresh"},  {"F3", "Edit"},
        {"Ctrl+S", "Save"}, {"Ctrl+O", "Open"},
    };
    for (const auto& c : commands) {
        for (bool output : {false, true}) {
            QTest::newRow(qPrintable(
                QString("%1 from the %2 window").arg(c.keys, output ? "output" : "main")))
                << c.keys << output << c.command;
        }
    }
}

void FormGoTest::shortcutsFromEitherWindow() {
    QFETCH(QString, keys);
    QFETCH(bool, fromOutputWindow);
    QFETCH(QString, command);

    guitest::ProgramDir program;
    const std::string table = program.dir() + "/x.tbl";
    testsupport::writeFile(table, "TABLE\nINPUT a\nOUTPUT y\n0 1\nEND\n");
    gui::ProgramWindows windows({QString::fromStdString(table)});
    gui::TFormTavrolo& form = windows.formTavrolo;
    form.show();
    // A Table run leaves the output window in front.
    FakeDriver::runs = 0;
    // The first run; after it, runs is 1, and Minimize's key must bring it to 2.
    form.findChild<QAction*>("Run2")->trigger();
    QWidget* window = &form;
    if (fromOutputWindow) {
        window = &windows.formGo;
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The table is edited into a state table, which only a Refresh notices.
    testsupport::writeFile(table, "TABLE\nSTATES\n");

    QString dialog;
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        dialog = modal->objectName();
        static_cast<QDialog*>(modal)->done(QDialog::Rejected);
    });
    // Records files that Edit would open instead of launching anything.
    guitest::FakeOpener opener;
    const QKeySequence sequence(keys);
    // Only the first key of the sequence is pressed, with its modifiers.
    QTest::keyClick(window, static_cast<Qt::Key>(sequence[0].key()),
                    sequence[0].keyboardModifiers());

    QCOMPARE(FakeDriver::runs, command == "Minimize" ? 2 : 1);
    // Minimize and Open read the table again as well.
    QCOMPARE(form.findChild<QWidget*>("GroupBoxState")->isEnabled(),
             command == "Refresh" || command == "Minimize" || command == "Open");
    QCOMPARE(dialog, command == "Save"   ? QString("SaveDialog1")
                     : command == "Open" ? QString("OpenDialog1")
                                         : QString());
    // Opening happens later, so the test waits until the openers are done.
    QTRY_VERIFY(guitest::openersDone(&form));
    QCOMPARE(opener.opened(),
             command == "Edit" ? QStringList{QString::fromStdString(table)} : QStringList{});
}

// The table's file name, the name chosen in the dialog (empty keeps the offered one), and the file
// expected to be written (empty means refused).
void FormGoTest::saveOutputNeverReplacesTheTable_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    // An empty choice takes the name the dialog offers.
    QTest::newRow("x.tbl, the offered name") << "x.tbl"
                                             << ""
                                             << "x.txt";
    // The offered name for x.txt gets .txt added again, so the default never hits the table.
    QTest::newRow("x.txt, the offered name") << "x.txt"
                                             << ""
                                             << "x.txt.txt";
    QTest::newRow("x.txt, the table chosen") << "x.txt"
                                             << "x.txt"
                                             << "";
    // Refused even where x.txt and X.TXT are different files, so names are compared without regard
    // to case.
    QTest::newRow("X.TXT, the table chosen under another case") << "X.TXT"
                                                                << "x.txt"
                                                                << "";
    // The link resolves to the table, so choosing it is refused as well.
    QTest::newRow("x.txt, a link to the table chosen") << "x.txt"
                                                       << "link.txt"
                                                       << "";
    QTest::newRow("x.txt, another name chosen") << "x.txt"
                                                << "out.txt"
                                                << "out.txt";
}

void FormGoTest::saveOutputNeverReplacesTheTable() {
    QFETCH(QString, table);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);

    guitest::ProgramDir program;
    const QString dir = QString::fromStdString(program.dir()) + "/";
    const std::string tableText = "TABLE\nINPUT a\nOUTPUT y\n0 1\nEND\n";
    testsupport::writeFile((dir + table).toStdString(), tableText);
    // The link exists in every row; only one row chooses it.
    std::filesystem::create_symlink((dir + table).toStdString(), program.dir() + "/link.txt");
    gui::ProgramWindows windows({dir + table});
    windows.formTavrolo.show();
    windows.formTavrolo.findChild<QAction*>("Run2")->trigger();

    QString preset;
    QString message;
    auto choose = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        preset = dialog->selectedFiles().value(0);
        if (!chosen.isEmpty()) {
            if (QWidget* focus = dialog->focusWidget()) {
                focus->clearFocus();
            }
            dialog->selectFile(dir + chosen);
        }
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    };
    auto refused = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        static_cast<QDialog*>(modal)->done(0);
    };
    auto cancel = [&](QWidget* modal) { static_cast<QDialog*>(modal)->done(QDialog::Rejected); };
    // A refusal shows three modals in turn: the save dialog, the refusal box, and the save dialog
    // again, which is cancelled. A successful save shows only the first.
    guitest::ModalAnswer answers(saved.isEmpty()
                                     ? QList<std::function<void(QWidget*)>>{choose, refused, cancel}
                                     : QList<std::function<void(QWidget*)>>{choose});
    windows.formTavrolo.findChild<QAction*>("SaveOutput1")->trigger();

    // The dialog never offers the table itself, and the table's bytes stay unchanged.
    QVERIFY(preset != dir + table);
    QCOMPARE(testsupport::readFile((dir + table).toStdString()), tableText);
    if (!saved.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(testsupport::readFile((dir + saved).toStdString()),
                 "[" + table.toStdString() + "][D]\r\n" + program.dir() +
                     "\r\ncaf\xE9 |  x\x01\r\n");
        if (chosen.isEmpty()) {
            QCOMPARE(preset, dir + saved);
        }
        return;
    }
    // The refusal names the chosen path and says it is the table file.
    QVERIFY2(message.contains(dir + chosen), qPrintable(message));
    QVERIFY2(message.contains("is the table file"), qPrintable(message));
}

QTEST_MAIN(FormGoTest)
void FormGoTest::fileDialogLeavesNoListOfNames_data() {
    QTest::addColumn<QString>("command");

    QTest::newRow("Open") << "Open1";
    QTest::newRow("Save Output") << "SaveOutput1";
}

void FormGoTest::fileDialogLeavesNoListOfNames() {
    QFETCH(QString, command);

    guitest::ProgramDir program;
    gui::ProgramWindows windows({QString::fromStdString(program.dir()) + "/x.tbl"});
    windows.formTavrolo.show();
    // An empty window has nothing to save and shows no dialog.
    windows.formGo.lines().add("a line of a run");
    QWidget* names = nullptr;
    guitest::ModalAnswer typedAndConfirmed([&](QWidget* modal) {
        // The user types a name, and the list of names that begin with it opens below the
        // field; Enter confirms the dialog with the list still open.
        auto* completer = modal->findChild<QLineEdit*>("fileNameEdit")->completer();
        names = completer->popup();
        names->show();
        // The dialog is accepted while the list of names is still visible.
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
    });
    windows.formTavrolo.findChild<QAction*>(command)->trigger();

    QVERIFY(names != nullptr);
    // Once the command has returned, the list must be hidden.
    const bool leftOpen = names->isVisible();
    names->hide();
    // Left on the screen, it would also take the next key meant for the main window.
    QVERIFY(!leftOpen);
}

#include "FormGoTest.moc"
