/*
 * Reads the program's configuration file into keys chosen by the caller and fills the Help menu
 * from its HELP lines. readLines takes text only from a regular file. ReadConfig strips comments
 * and matches every key on every line; path values go through ExpandConfigPath and WithBackslash,
 * and ParseHelpLine hands each help entry to SetHelpItem. Choosing a filled Help item opens its
 * file below HelpDir through OpenInBrowser, which checks that the file exists before the desktop
 * opener gets it.
 */
#include "gui/UConfig.h"

#include "gui/DesktopOpener.h"
#include "gui/RegularFile.h"
#include "host/Dos.h"
#include "host/PathCase.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace gui {

namespace {

QString programDir() {
    return QString::fromStdString(host::ProgramDir());
}

/// The file's lines, LF or CR LF ended; not opened when it is no regular file.
RegularFileOpen readLines(const QString& path, QStringList& lines) {
    QFile file;
    const RegularFileOpen opened =
        openRegularFile(QString::fromStdString(host::resolveExisting(path.toStdString())), file);
    if (!opened.opened) {
        return opened;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // For example, "A\r\nB\r\n" splits into "A\r", "B\r" and "". It ends as "A" and "B" once the
    // \r are chopped and the empty last piece left by the final newline is dropped.
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return opened;
}

// Drops spaces only; tabs stay.
QString dropLeadingBlanks(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    return text.mid(i);
}

} // namespace

QString upperCase(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        // Only a to z change, so every other character, and the string's length, stay as they
        // were.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return upper;
}

// HelpDir starts as the program directory until SetHelpDir changes it.
TConfig::TConfig(QWidget* owner) : QObject(owner), Owner(owner), HelpDir(programDir()) {}

// One of three readers of TAVROLO.CFG, each for its own keys; the others are ReadToolPath in
// pipeline/Tavrolo.cpp and ReadAbelDeviceDataSetting in convert/Convert6.cpp.
bool TConfig::ReadConfig(const QString& fileName, std::vector<ConfigKey>& keys) {
    QStringList lines;
    if (const RegularFileOpen opened = readLines(programDir() + fileName, lines); !opened.opened) {
        QMessageBox::warning(Owner, QCoreApplication::applicationName(),
                             opened.notRegular.isEmpty()
                                 ? fileName + QStringLiteral(" not found!")
                                 : fileName + QStringLiteral(" not read: it is ") +
                                       opened.notRegular + QStringLiteral(", not a regular file!"));
        return false;
    }
    // Values are cleared first, so a key that is absent from the file ends empty; a key that
    // appears on several lines keeps the last one.
    for (ConfigKey& key : keys) {
        key.Value.clear();
    }
    // Resetting the count makes a re-read fill the Help items from the first again.
    helpCount = 0;
    for (const QString& rawLine : lines) {
        const QString line = StripComment(rawLine);
        for (ConfigKey& key : keys) {
            // A key matches wherever its name followed by " =" appears in the line, and its value
            // is the rest of the line after that.
            const qsizetype at = line.indexOf(key.Name + QStringLiteral(" ="));
            if (at < 0) {
                continue;
            }
            const QString text = line.mid(at + key.Name.size() + 2);
            if (key.IsPath) {
                // A blank path gives an empty value; any other path is expanded and ends with '/'.
                // Other values lose their leading spaces and have their ASCII letters upper-cased.
                key.Value = dropLeadingBlanks(text).isEmpty()
                                ? QString()
                                : WithBackslash(ExpandConfigPath(text));
            } else {
                key.Value = upperCase(dropLeadingBlanks(text));
            }
        }
        // Any line containing HELP, a key line included, goes to ParseHelpLine, which ignores it
        // unless a comma follows the '='.
        if (line.contains(QStringLiteral("HELP"))) {
            ParseHelpLine(line);
        }
    }
    return true;
}

void TConfig::SetHelpDir(const QString& directory) {
    HelpDir = directory;
}

QString TConfig::WithBackslash(const QString& text) {
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

QString TConfig::ExpandConfigPath(const QString& value) {
    // Users may write either separator.
    QString path = dropLeadingBlanks(value);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('.'))) {
        return path;
    }
    // For example, ".\LIB" becomes "./LIB" and then the program directory followed by "./LIB/",
    // which host::ResolveDir then updates in place.
    std::string dir = WithBackslash(programDir() + path).toStdString();
    host::ResolveDir(dir);
    return QString::fromStdString(dir);
}

QString TConfig::StripComment(const QString& line) {
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    // Everything from the first double quote on is a comment; a line without one is kept whole.
    return quote < 0 ? line : line.left(quote);
}

void TConfig::ParseHelpLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return;
    }
    const QString rest = line.mid(equals + 1);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return;
    }
    // Splits the part after the first '=' at its first comma: "HELP = Tables,tables.htm" gives the
    // caption " Tables", leading space kept, and the file "tables.htm".
    SetHelpItem(rest.left(comma), rest.mid(comma + 1));
}

void TConfig::SetHelpItem(const QString& caption, const QString& file) {
    ++helpCount;
    auto* item = Owner == nullptr ? nullptr
                                  : Owner->findChild<QAction*>(
                                        QStringLiteral("Help%1").arg(helpCount) + QLatin1Char('1'));
    if (item == nullptr) {
        return; // from the eleventh entry on there is no menu item for it
    }
    item->setText(caption);
    item->setVisible(true);
    // The file name is kept in the status tip, where HelpItemClick reads it back.
    item->setStatusTip(file);
    // UniqueConnection keeps a re-read from connecting the same item again, which would open the
    // file twice per click.
    connect(item, &QAction::triggered, this, &TConfig::HelpItemClick, Qt::UniqueConnection);
}

void TConfig::HelpItemClick() {
    if (auto* item = qobject_cast<QAction*>(sender())) {
        // sender() is the action that was triggered, and its file name is taken relative to
        // HelpDir.
        OpenInBrowser(HelpDir + item->statusTip(), Owner);
    }
}

void TConfig::OpenInBrowser(const QString& address, QWidget* parent) {
    const QString path =
        QDir::cleanPath(QString::fromStdString(host::resolveExisting(address.toStdString())));
    // The desktop's opener reports success for a file that is not there and then shows nothing,
    // so a missing document has to be caught before it is handed over.
    const QString heading =
        QStringLiteral("Cannot open %1 in the web browser").arg(QDir::toNativeSeparators(path));
    if (!host::fileExists(path.toStdString())) {
        QMessageBox::warning(parent, QCoreApplication::applicationName(),
                             heading + QStringLiteral(": the file does not exist."));
        return;
    }
    openOnDesktop(path, parent, heading);
}

} // namespace gui
