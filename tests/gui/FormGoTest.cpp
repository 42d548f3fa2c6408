// The output window: lines as the tools write them, runs in the table's directory, Save Output
// and File, Open through the main window.
#include "gui/UFormGo.h"
#include "gui/UFormTavrolo.h"
#include "host/SubExec.h"
#include "host/TextFile.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

/// Stands in for the pipeline driver: prints its parameters, the current directory and a line
/// whose bytes are no valid UTF-8; with the parameter "quiet" it prints nothing.
class FakeDriver final : public host::TSubExec {
public:
    static inline int runs = 0;
    /// Called inside every run, as a user action that arrives while the run goes on would be.
    static inline std::function<void()> duringRun;

    void Main() override {
        ++runs;
        if (duringRun) {
            duringRun();
        }
        if (GetParamCount() == 1 && GetParam(1) == "quiet") {
            return;
        }
        std::string words;
        for (int i = 1; i <= GetParamCount(); ++i) {
            words += "[" + GetParam(i) + "]";
        }
        host::consoleLine(words);
        host::consoleLine(host::CurrentDir());
        host::consoleWrite("caf\xE9 ");
        host::consoleLine("|  x\x01");
    }
};

QPlainTextEdit* memo(gui::TFormGo& go) {
    return go.findChild<QPlainTextEdit*>(QStringLiteral("MemoOutput"));
}

} // namespace

class FormGoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { host::RegisterTool<FakeDriver>("TAVROLO"); }
    void memoFollowsTheLines();
    void runsInTheTableDirectory();
    void secondRunKeepsPlaceAndReplacesLines();
    void runWithoutDirectoryStaysInCurrentOne();
    void saveOutputWritesTheBytes();
    void saveFailureIsReported();
    void openChoosesTableAndClearsLines();
    void noSecondRunInsideARun();
    void onlyTheMainWindowEndsTheProgram();
};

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
    lines.set(0, "a\rb\xE2\x80\xA9"
                 "c");
    QCOMPARE(memo(go)->document()->blockCount(), 3);
    QCOMPARE(memo(go)->document()->firstBlock().text(), QString("a\uFFFDb\uFFFDc"));
    lines.clear();
    QCOMPARE(memo(go)->toPlainText(), QString());
    lines.add("");
    lines.add("");
    QCOMPARE(memo(go)->document()->blockCount(), 2);
}

void FormGoTest::runsInTheTableDirectory() {
    guitest::ProgramDir program;
    const std::string tables = program.dir() + "/t";
    std::filesystem::create_directory(tables);
    gui::TFormGo go;
    go.StartRun(60, 90, QString::fromStdString(tables + "/"), " /S x.tbl D ", "x.tbl");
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
    go.StartRun(60, 90, dir, "a.tbl D", "a.tbl");
    QCOMPARE(go.pos(), QPoint(60, 90));
    go.move(200, 210);
    go.StartRun(60, 90, dir, "quiet", "b.tbl");
    QCOMPARE(go.pos(), QPoint(200, 210));
    QCOMPARE(go.windowTitle(), QString("b.tbl"));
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
    gui::FormGo = &go;
    gui::TFormTavrolo form({table});
    form.show();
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
    QVERIFY(!go.saveLines(QString::fromStdString(program.dir()) + "/no/such/dir/x.txt", error));
    QVERIFY(!error.isEmpty());
    QVERIFY(go.saveLines(QString::fromStdString(program.dir()) + "/x.txt", error));
    QCOMPARE(testsupport::readFile(program.dir() + "/x.txt"), std::string("line\r\n"));
}

void FormGoTest::openChoosesTableAndClearsLines() {
    guitest::ProgramDir program;
    const std::string chosen = program.dir() + "/counter.tbl";
    testsupport::writeFile(chosen, "TABLE\nSTATES\n");
    gui::TFormGo go;
    gui::FormGo = &go;
    go.lines().add("from the last run");
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();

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
    QCOMPARE(form.tableFile(), QString::fromStdString(chosen));
    QCOMPARE(form.windowTitle(), QString("Tavrolo 4.61  -  counter.tbl"));
    QCOMPARE(go.lines().count(), 0);
    QVERIFY(form.findChild<QWidget*>("GroupBoxState")->isEnabled());
}

void FormGoTest::noSecondRunInsideARun() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    gui::FormGo = &go;
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();
    bool dialogShown = false;
    FakeDriver::runs = 0;
    FakeDriver::duringRun = [&] {
        FakeDriver::duringRun = nullptr;
        guitest::ModalAnswer dismiss([&](QWidget* modal) {
            dialogShown = true;
            static_cast<QDialog*>(modal)->done(0);
        });
        form.findChild<QAction*>("Run2")->trigger();
        form.findChild<QAction*>("Open1")->trigger();
    };
    form.findChild<QAction*>("Run2")->trigger();
    FakeDriver::duringRun = nullptr;
    QCOMPARE(FakeDriver::runs, 1);
    QVERIFY(!dialogShown);
    QCOMPARE(go.lines().count(), 3);

    // Once the run is over, Minimize runs again.
    form.findChild<QAction*>("Run2")->trigger();
    gui::FormGo = nullptr;
    QCOMPARE(FakeDriver::runs, 2);
}

void FormGoTest::onlyTheMainWindowEndsTheProgram() {
    guitest::ProgramDir program;
    gui::TFormGo go;
    gui::TFormTavrolo form({QString::fromStdString(program.dir()) + "/x.tbl"});
    form.show();
    go.StartRun(0, 0, QString(), "quiet", "x.tbl");

    // The program's loop ends when its last window that ends it closes.
    bool loopOutlivedOutputWindow = false;
    QTimer::singleShot(0, &go, [&] { go.close(); });
    QTimer::singleShot(0, &form, [&] {
        loopOutlivedOutputWindow = true;
        go.show();
        form.close();
    });
    // Only against a hang: a loop that does not end fails the comparison below.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(loopOutlivedOutputWindow);
}

QTEST_MAIN(FormGoTest)
#include "FormGoTest.moc"
