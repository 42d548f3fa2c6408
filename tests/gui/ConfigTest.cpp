// The front end's reading of TAVROLO.CFG: how keys are found, comments, values and paths.
#include "gui/UConfig.h"
#include "tests/gui/GuiTestSupport.h"

#include <QMessageBox>
#include <QtTest>

#include <filesystem>

#include <sys/stat.h>

namespace {

// The keys in the order the tests index them: index 1 is WORKDIR and index 2 is DEBUG. The two
// keys marked true, TAVROLO_PATH and WORKDIR, are the ones whose rows below expect path results
// ending in a slash.
std::vector<gui::ConfigKey> mainWindowKeys() {
    return {{"TAVROLO_PATH", true, {}},
            {"WORKDIR", true, {}},
            {"DEBUG", false, {}},
            {"DEFAULT_LIB", false, {}}};
}

// Exact, case-sensitive search by name. The fallback is a marker that no row expects, so a key
// left out of the list fails the comparison instead of passing as an empty value.
QString valueOf(const std::vector<gui::ConfigKey>& keys, const QString& name) {
    for (const gui::ConfigKey& key : keys) {
        if (key.Name == name) {
            return key.Value;
        }
    }
    return "<no such key>";
}

} // namespace

class ConfigTest : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void unreadableFileLeavesValues_data();
    void unreadableFileLeavesValues();
};

// Each row gives the file's text, the key to look up afterwards, and its expected value; values()
// replaces the placeholders <prog> and <cwd> with the test's real directories.
void ConfigTest::values_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Together the first rows fix the matching rules. The key must be followed by a blank and '='.
    // Case counts in the key but the value is upper-cased. The key may sit inside a longer name,
    // so MYDEBUG sets DEBUG.
    QTest::newRow("DEBUG = ON") << "DEBUG = ON\n"
                                << "DEBUG"
                                << "ON";
    QTest::newRow("no blank before =") << "DEBUG=ON\n"
                                       << "DEBUG"
                                       << "";
    // Trailing blanks are not trimmed: "ON " is kept with its blank.
    QTest::newRow("trailing blank stays") << "DEBUG = ON \n"
                                          << "DEBUG"
                                          << "ON ";
    QTest::newRow("lower-case key") << "debug = on\n"
                                    << "DEBUG"
                                    << "";
    QTest::newRow("value upper-cased") << "DEBUG = on\n"
                                       << "DEBUG"
                                       << "ON";
    QTest::newRow("key anywhere in the line") << "MYDEBUG = ON\n"
                                              << "DEBUG"
                                              << "ON";
    // A double quote starts a comment that runs to the end of the line. Text before it is kept as
    // it stands, so the blank before the quote stays in the value.
    QTest::newRow("comment after a blank") << "DEBUG = ON \"debug on\n"
                                           << "DEBUG"
                                           << "ON ";
    QTest::newRow("comment right after the value") << "DEBUG = ON\"on\n"
                                                   << "DEBUG"
                                                   << "ON";
    // A quote before the key hides the whole line, so the key counts as absent.
    QTest::newRow("commented-out line") << "\" DEBUG = ON\n"
                                        << "DEBUG"
                                        << "";
    // The carriage return of a CR LF ending does not become part of the value.
    QTest::newRow("CR LF line") << "DEBUG = ON\r\n"
                                << "DEBUG"
                                << "ON";
    // Blanks between '=' and the value are dropped, unlike those after it.
    QTest::newRow("leading blanks of a value dropped") << "DEFAULT_LIB =   generics.lib\n"
                                                       << "DEFAULT_LIB"
                                                       << "GENERICS.LIB";
    // Only a to z are raised; the two non-ASCII letters pass through unchanged.
    QTest::newRow("only ASCII letters upper-cased")
        << QString::fromUtf8("DEFAULT_LIB = gr\u00F6\u00DFe.lib\n") << "DEFAULT_LIB"
        << QString::fromUtf8("GR\u00F6\u00DFE.LIB");
    // A relative path is resolved against prog(), which ends in a separator because "tables" is
    // appended to it directly. The result gets a trailing slash, and a backslash works as a
    // separator too.
    QTest::newRow("relative path") << "WORKDIR = ./tables\n"
                                   << "WORKDIR"
                                   << "<prog>tables/";
    QTest::newRow("relative path with backslash") << "WORKDIR = .\\tables\n"
                                                  << "WORKDIR"
                                                  << "<prog>tables/";
    // A relative path that does not exist falls back to the current directory, dir(), with a slash
    // added.
    QTest::newRow("relative path that does not exist") << "WORKDIR = ./missing\n"
                                                       << "WORKDIR"
                                                       << "<cwd>/";
    QTest::newRow("absolute path") << "WORKDIR = /srv/work\n"
                                   << "WORKDIR"
                                   << "/srv/work/";
    // A trailing separator is not doubled.
    QTest::newRow("absolute path with separator") << "WORKDIR = /srv/work/\n"
                                                  << "WORKDIR"
                                                  << "/srv/work/";
    // An empty or all-blank path yields an empty value, not a directory.
    QTest::newRow("empty path") << "TAVROLO_PATH =\n"
                                << "TAVROLO_PATH"
                                << "";
    QTest::newRow("blank path") << "TAVROLO_PATH =    \n"
                                << "TAVROLO_PATH"
                                << "";
    // When a key appears twice, the later line wins.
    QTest::newRow("second line counts") << "TAVROLO_PATH = /a\nTAVROLO_PATH = /b\n"
                                        << "TAVROLO_PATH"
                                        << "/b/";
    // Absent key: WORKDIR is preset to "left over" in values(), so this row checks that a
    // successful read clears it.
    QTest::newRow("absent key") << "DEBUG = ON\n"
                                << "WORKDIR"
                                << "";
}

void ConfigTest::values() {
    QFETCH(QString, config);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // The row's text goes into the program directory's config file. "tables" exists so the
    // relative-path rows resolve, while "./missing" does not.
    guitest::ProgramDir program(config.toStdString());
    std::filesystem::create_directory(program.prog() + "tables");
    // prog() already ends in a separator, but dir() does not, which is why the <cwd> rows write
    // the slash after the placeholder.
    expected.replace("<prog>", QString::fromStdString(program.prog()))
        .replace("<cwd>", QString::fromStdString(program.dir()));

    gui::TConfig config1(nullptr);
    auto keys = mainWindowKeys();
    // A stale value, so that "absent key" shows a successful read resets a key the file does not
    // set.
    keys[1].Value = "left over";
    // ReadConfig returns true once the file has been read.
    QVERIFY(config1.ReadConfig("TAVROLO.CFG", keys));
    QCOMPARE(valueOf(keys, key), expected);
}

// Each row turns TAVROLO.CFG into something that is not a readable regular file. The second column
// is the message the user must see.
void ConfigTest::unreadableFileLeavesValues_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << ""
                             << "TAVROLO.CFG not found!";
    // Not opened: a named pipe would hold the window until something writes into it.
    QTest::newRow("a named pipe")
        << "fifo"
        << "TAVROLO.CFG not read: it is a named pipe, not a regular file!";
    // The link is followed: a link to a FIFO is reported as a named pipe, so the check looks at
    // the target and not at the link itself.
    QTest::newRow("a link to a named pipe")
        << "link"
        << "TAVROLO.CFG not read: it is a named pipe, not a regular file!";
    QTest::newRow("a directory") << "dir"
                                 << "TAVROLO.CFG not read: it is a directory, not a regular file!";
}

void ConfigTest::unreadableFileLeavesValues() {
    QFETCH(QString, file);
    QFETCH(QString, expected);

    // Unlike in values(), no config text is given, so the "missing" row finds no file at all.
    guitest::ProgramDir program({}, false);
    const std::string path = program.prog() + "TAVROLO.CFG";
    if (file == "fifo") {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else if (file == "link") {
        // The pipe sits outside prog(), so the only TAVROLO.CFG there is the link.
        QCOMPARE(::mkfifo((program.dir() + "/pipe").c_str(), 0644), 0);
        std::filesystem::create_symlink(program.dir() + "/pipe", path);
    } else if (file == "dir") {
        std::filesystem::create_directory(path);
    }
    QString message;
    QString title;
    // The handler records the box's text and caption, then ends the dialog so that ReadConfig can
    // return.
    guitest::ModalAnswer dismiss([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
        }
        title = modal->windowTitle();
        static_cast<QDialog*>(modal)->done(0);
    });
    gui::TConfig config(nullptr);
    auto keys = mainWindowKeys();
    // A failed read must leave values untouched, unlike a successful one, which clears keys the
    // file does not set.
    keys[2].Value = "kept";
    QVERIFY(!config.ReadConfig("TAVROLO.CFG", keys));
    QCOMPARE(message, expected);
    // The message box is titled with the application's name.
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(keys[2].Value, QString("kept"));
}

QTEST_MAIN(ConfigTest)
#include "ConfigTest.moc"
