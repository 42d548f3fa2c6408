// The front end's reading of TAVROLO.CFG: where libraries, help files and the default table
// live, whether the debug controls show, which library is preselected, and the Help menu.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QWidget;

namespace gui {

/// Upper-cases the ASCII letters only, as the tools do, so that every other character keeps its
/// length and a name compares as the tools see it.
QString upperCase(const QString& text);

/// One key the caller wants from the configuration file; ReadConfig fills Value.
struct ConfigKey {
    QString Name;
    bool IsPath = false;
    QString Value;
};

class TConfig : public QObject {
    Q_OBJECT
public:
    /// The Help menu items are looked up by name in `owner` (Help11 .. Help101).
    explicit TConfig(QWidget* owner);

    /// Reads the program directory's `fileName`; false (after a message box) when unreadable.
    bool ReadConfig(const QString& fileName, std::vector<ConfigKey>& keys);
    void SetHelpDir(const QString& directory);
    const QString& helpDir() const { return HelpDir; }

    static QString WithBackslash(const QString& text);
    /// A value starting with '.' is relative to the program's directory and made absolute.
    static QString ExpandConfigPath(const QString& value);
    static QString StripComment(const QString& line);
    void ParseHelpLine(const QString& line);
    void SetHelpItem(const QString& caption, const QString& file);
    /// Opens a local document in the desktop's browser; one argument, no shell. A document that
    /// is not there, or that the desktop failed to open, is reported in a message box over
    /// `parent`.
    static void OpenInBrowser(const QString& address, QWidget* parent = nullptr);

private slots:
    void HelpItemClick();

private:
    QWidget* Owner;
    QString HelpDir;
    int helpCount = 0;
};

} // namespace gui
