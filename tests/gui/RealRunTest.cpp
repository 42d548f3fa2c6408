// The program as a user meets it: the shipped settings, a run started with F9 in the main
// window, through the real pipeline, converters and minimiser of the program directory, and the
// example tables of the help pages, which must read as they are shown.
#include "gui/ProgramStart.h"
#include "gui/RegisterTools.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <filesystem>

namespace {

// Counts only an exact whole-line match, so a wanted line that merely begins or ends some output
// line does not count.
bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

} // namespace

class RealRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after every test function and puts the program directory back to the shipped one, so
    // each test starts from the shipped settings whatever the test before set.
    void cleanup() { host::SetProgramDir(TAVROLO_PROGRAM_DIR); }
    void shippedSettings();
    void minimizeWithF9_data();
    void minimizeWithF9();
    void functionTableAfterMooreStateTable();
    void helpExamplesAreReadTables_data();
    void helpExamplesAreReadTables();
};

// Runs once before any test function; the F9 runs and the in-memory tool run below need the tools
// registered first.
void RealRunTest::initTestCase() {
    host::SetProgramDir(TAVROLO_PROGRAM_DIR);
    gui::registerTools();
}

void RealRunTest::shippedSettings() {
    testsupport::TempDir dir;
    // No command-line arguments, so the table file and library shown come from the shipped
    // settings alone.
    gui::ProgramWindows windows({});
    windows.formTavrolo.show();
    const QString program = QString::fromStdString(host::ProgramDir());
    QCOMPARE(windows.formTavrolo.tableFile(), program + "examples/unknown.tbl");
    QCOMPARE(windows.formTavrolo.findChild<QComboBox*>("CBLibrary")->currentText(),
             QString("GENERICS.LIB"));
    // isVisibleTo checks visibility relative to the form itself; the shipped settings keep the
    // command edit hidden.
    QVERIFY(!windows.formTavrolo.findChild<QWidget*>("EditCmd")->isVisibleTo(&windows.formTavrolo));

    // The opener is put on the PATH before any help item is triggered, so every help document is
    // recorded in its log instead of being opened on the desktop.
    guitest::FakeOpener opener;
    const QStringList captions{"Getting started", "Writing a table file", "State tables",
                               "Options and output formats"};
    for (int k = 1; k <= captions.size(); ++k) {
        // Help items are named "Help<k>1": k = 2 gives "Help21". The four captions are checked in
        // menu order.
        auto* item = windows.formTavrolo.findChild<QAction*>(QString("Help%1").arg(k) + "1");
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), captions[k - 1]);
        item->trigger();
        // The opener runs as a separate process and appends to its log only when it has run, so
        // this waits until the k-th trigger has added the k-th path.
        QTRY_COMPARE(opener.opened().size(), k);
    }
    // A fifth help item exists in the menu, but the shipped settings leave it hidden.
    QVERIFY(!windows.formTavrolo.findChild<QAction*>("Help51")->isVisible());
    // Every help document that the menu offers is shipped.
    for (const QString& path : opener.opened()) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
    // Waits until the form has no QProcess children left, so every opener it started has ended
    // before the windows are destroyed.
    QTRY_VERIFY(guitest::openersDone(&windows.formTavrolo));
}

// Each row gives the example table to copy, the output-format radio button, the button to click in
// the cover question ("" when none is expected), the result file, lines the run window must show,
// and one line the result file must hold.
void RealRunTest::minimizeWithF9_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("coverButton");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("resultLine");

    QTest::newRow("state machine, table output")
        << "counter_d.tbl"
        << "CBOptionT"
        << ""
        << "counter_d.min"
        << QStringList{"STATE TRANSITION AND EXCITATION TABLES",
                       "CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE"}
        << "MINIMIZATION RESULT STATISTICS";
    // Button1 keeps the missing rows as don't care, which the cover line ending in "> -" confirms.
    QTest::newRow("incomplete table, missing rows don't care")
        << "comb_dontcare.tbl"
        << "CBOptionT"
        << "Button1"
        << "comb_dontcare.min"
        << QStringList{"FUNCTION TABLE", "CHECKING COMPLETENESS OF INPUT TABLE",
                       "SELECTED COVER: ( 1 = ON; - = DC; 0 = OFF; Q = Abort ) > -",
                       "MINIMIZING FUNCTION TABLE"}
        << "100- | ..-";
    // With 011 and 101 don't care, the majority of three is A and B.
    QTest::newRow("logic equations")
        << "incomplete.tbl"
        << "CBOptionE"
        << "Button1"
        << "incomplete.equ" << QStringList{"FUNCTION TABLE", "MINIMIZING FUNCTION TABLE"}
        << "Z = AB";
}

void RealRunTest::minimizeWithF9() {
    QFETCH(QString, table);
    QFETCH(QString, format);
    QFETCH(QString, coverButton);
    QFETCH(QString, result);
    QFETCH(QStringList, lines);
    QFETCH(QString, resultLine);

    testsupport::TempDir dir;
    // The table sits in a directory whose name has a blank, so the program must keep both halves
    // of the path together.
    const std::filesystem::path tables = dir.path() / "my tables";
    std::filesystem::create_directory(tables);
    std::filesystem::copy_file(host::ProgramDir() + "examples/" + table.toStdString(),
                               tables / table.toStdString());
    const std::string tablePath = (tables / table.toStdString()).string();

    // The path arrives split at its blank, as a desktop may hand it over.
    const QString path = QString::fromStdString(tablePath);
    // The path is split at its first blank. Assuming the temporary directory has none, ".../my
    // tables/comb_dontcare.tbl" arrives as ".../my" and "tables/comb_dontcare.tbl", and
    // tableFile() must give back the rejoined path.
    const qsizetype blank = path.indexOf(' ');
    gui::ProgramWindows windows({path.left(blank), path.mid(blank + 1)});
    windows.formTavrolo.show();
    windows.formTavrolo.activateWindow();
    // The F9 key event goes to the form only once it is the active window, so the test waits for
    // that first.
    QVERIFY(QTest::qWaitForWindowActive(&windows.formTavrolo));
    QCOMPARE(windows.formTavrolo.tableFile(), path);
    windows.formTavrolo.findChild<QRadioButton*>(format)->click();

    QString asked;
    // Records the object name of any modal widget that shows and closes it with the row's button.
    // With no cover expected, Button2 still closes an unexpected modal instead of leaving it
    // blocking, and the non-empty name then fails the comparison below.
    guitest::ModalAnswer reply([&](QWidget* modal) {
        asked = modal->objectName();
        modal->findChild<QPushButton*>(coverButton.isEmpty() ? "Button2" : coverButton)->click();
    });
    // The checks that follow are immediate, not retried, so the run started by F9 has finished
    // when keyClick returns.
    QTest::keyClick(&windows.formTavrolo, Qt::Key_F9);

    QCOMPARE(asked, coverButton.isEmpty() ? QString() : QString("FormCover"));
    QVERIFY(windows.formGo.isVisible());
    QCOMPARE(windows.formGo.windowTitle(), table);
    const std::vector<std::string>& output = windows.formGo.lines().bytes();
    for (const QString& line : lines) {
        QVERIFY2(hasLine(output, line.toStdString()), qPrintable(line));
    }
    const std::string resultPath = (tables / result.toStdString()).string();
    QVERIFY2(testsupport::exists(resultPath), resultPath.c_str());
    const std::string text = testsupport::readFile(resultPath);
    // rfind at position 0 is a starts-with test: the result file must begin with the program's
    // banner.
    QVERIFY(text.rfind("TAVROLO  LOGIC MINIMIZER", 0) == 0);
    QVERIFY2(hasLine(testsupport::splitLines(text), resultLine.toStdString()),
             qPrintable(resultLine));
    // No temporary file of the pipeline may be left in the table's directory after the run.
    for (const char* temporary : {"exp_log.$$$", "exp_tbl.$$$", "exp_chk.$$$", "esp_chk.$$$",
                                  "esp_tbl.$$$", "exp_tbl.###", "esp_tbl.###"}) {
        QVERIFY2(!testsupport::exists((tables / temporary).string()), temporary);
    }
}

void RealRunTest::functionTableAfterMooreStateTable() {
    testsupport::TempDir dir;
    for (const char* table : {"moore_jk.tbl", "comb_dontcare.tbl"}) {
        std::filesystem::copy_file(host::ProgramDir() + "examples/" + table, dir.path() / table);
    }
    gui::ProgramWindows windows({QString::fromStdString(dir.file("moore_jk.tbl"))});
    windows.formTavrolo.show();
    // Selects Moore enforcement while the state table is loaded; the option must outlast the
    // switch to a combinational table.
    windows.formTavrolo.findChild<QRadioButton*>("CBoptionM")->click();

    // The README's first run, with Moore enforcement still selected from the state table.
    {
        // Answers the Open dialog by selecting the combinational table and accepting it directly.
        // The QVERIFY returns only from this lambda, so a missing dialog fails the test without
        // ending it.
        guitest::ModalAnswer choose([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            if (QWidget* focus = dialog->focusWidget()) {
                focus->clearFocus();
            }
            dialog->selectFile(QString::fromStdString(dir.file("comb_dontcare.tbl")));
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        // The block ends this answer's life before the next one is made, so its timer cannot act
        // on the cover question that comes later.
        windows.formTavrolo.findChild<QAction*>("Open1")->trigger();
    }
    QCOMPARE(windows.formTavrolo.tableFile(),
             QString::fromStdString(dir.file("comb_dontcare.tbl")));
    QVERIFY(windows.formTavrolo.findChild<QRadioButton*>("CBoptionM")->isChecked());
    // The combinational table is incomplete; Button1 keeps its missing rows as don't care.
    guitest::ModalAnswer keepDontCare(
        [](QWidget* modal) { modal->findChild<QPushButton*>("Button1")->click(); });
    // Starts the run through the "Run2" menu action rather than F9.
    windows.formTavrolo.findChild<QAction*>("Run2")->trigger();

    const std::vector<std::string>& output = windows.formGo.lines().bytes();
    // The refusal names its cause after the message.
    QVERIFY(std::none_of(output.begin(), output.end(), [](const std::string& line) {
        return line.starts_with("ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE");
    }));
    QVERIFY(hasLine(output, "MINIMIZATION RESULT STATISTICS"));
    QVERIFY(testsupport::exists(dir.file("comb_dontcare.min")));
}

void RealRunTest::helpExamplesAreReadTables_data() {
    QTest::addColumn<QString>("table");

    // Every complete table a help page shows, with its markup removed.
    const QRegularExpression block(QStringLiteral("<pre>\\n(.*?)</pre>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    int found = 0;
    for (const char* page : {"start.html", "tables.html", "states.html", "options.html"}) {
        QFile file(QString::fromStdString(host::ProgramDir()) + QLatin1String(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto match = block.globalMatch(html); match.hasNext();) {
            QString text = match.next().captured(1);
            // Placeholders in italics stand for a grammar, not for a table.
            if (!text.contains(QLatin1String("TABLE ")) || !text.contains(QLatin1String("\nEND")) ||
                text.contains(QLatin1String("<i>"))) {
                continue;
            }
            // Tags are stripped, then entities are undone with &amp; last, so a shown "&amp;lt;"
            // becomes "&lt;" and not "<".
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            // Rows are named by page and a count that runs across all pages, such as "states.html
            // #4".
            QTest::newRow(qPrintable(QStringLiteral("%1 #%2").arg(page).arg(++found))) << text;
        }
    }
    // At least three examples must be found, so help markup that no longer matches fails here
    // instead of leaving no rows to test.
    QVERIFY(found >= 3);
}

void RealRunTest::helpExamplesAreReadTables() {
    QFETCH(QString, table);

    testsupport::TempDir dir;
    // The expander's pause passes at once on a clock that runs half a second a reading.
    testsupport::FakeClock clock(host::LocalTime{}, 50);
    // The relative path puts the table in the temporary directory, which is the current one;
    // "example.min" below is looked for there.
    testsupport::writeFile("example.tbl", table.toStdString());
    host::VectorLines console;
    // No cover question is answered here: an example must say everything it means.
    host::RunToolInMemo("tavrolo", "example.tbl D ", console);
    // All console lines joined, for use as the failure message of the checks below.
    const std::string all = [&] {
        std::string joined;
        for (const std::string& line : console.lines) {
            joined += line + "\n";
        }
        return joined;
    }();
    QVERIFY2(hasLine(console.lines, "MINIMIZATION RESULT STATISTICS"), all.c_str());
    // The missing-cover question must not appear: an incomplete example would stop there with no
    // answer given.
    QVERIFY2(!hasLine(console.lines, "INCOMPLETELY SPECIFIED INPUT TABLE; MISSING COVER:"),
             all.c_str());
    QVERIFY(testsupport::exists("example.min"));
}

QTEST_MAIN(RealRunTest)
#include "RealRunTest.moc"
