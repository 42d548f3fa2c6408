// The output window: a run takes place in it, and its memo shows every console line of the tools.
#pragma once

#include "host/IORedirect.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace gui {

/// The memo's lines as the tools wrote them (bytes), shown in the memo as they arrive.
class MemoLines final : public host::LineList {
public:
    explicit MemoLines(QPlainTextEdit* memo) : memo(memo) {}

    int count() const override { return static_cast<int>(lines.size()); }
    std::string get(int index) const override { return lines.at(index); }
    void set(int index, const std::string& line) override;
    void add(const std::string& line) override;
    void clear() override;
    void waiting() override;

    const std::vector<std::string>& bytes() const { return lines; }

    /// A tool line as displayed: UTF-8, invalid bytes and control characters as U+FFFD.
    static QString displayText(const std::string& line);

private:
    void showProgress();
    void repaintNow();

    QPlainTextEdit* memo;
    std::vector<std::string> lines;
    QElapsedTimer sinceRepaint;
    /// Lines changed since the last repaint.
    bool behind = false;
};

/// Sets the pointer of every window of the program while it lives: busy during a run, the
/// normal one while a tool asks its user in the middle of it.
class CursorDuring {
public:
    explicit CursorDuring(Qt::CursorShape shape);
    ~CursorDuring();
    CursorDuring(const CursorDuring&) = delete;
    CursorDuring& operator=(const CursorDuring&) = delete;
};

/// Drops what the user clicks or types into the program's windows while it lives, except into
/// the dialog in which a tool asks its question; input still queued when it goes is dropped too.
/// The windows take no input while the tools run, and handled afterwards it would do what the
/// user no longer means: a second Minimize, a menu that opens long after its click.
class InputDropped final : public QObject {
public:
    InputDropped();
    ~InputDropped() override;
    InputDropped(const InputDropped&) = delete;
    InputDropped& operator=(const InputDropped&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFormGo : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormGo(QWidget* parent = nullptr);
    ~TFormGo() override;

    /// Runs the pipeline on `commandLine` in `directory`; returns when the run has ended.
    void StartRun(int x, int y, const QString& directory, const QString& commandLine,
                  const QString& fileName);

    MemoLines& lines() { return *memoLines; }
    /// Writes the lines' exact bytes, each ended by CR LF; false with `error` set on failure.
    bool saveLines(const QString& path, QString& error) const;

private:
    /// Lets the window system put the window just shown on the screen and paint it.
    void waitUntilOnScreen();

    QPlainTextEdit* MemoOutput;
    std::unique_ptr<MemoLines> memoLines;
};

extern TFormGo* FormGo;

} // namespace gui
