#include "gui/UFormGo.h"

#include "host/Dos.h"
#include "host/PathCase.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

namespace gui {

TFormGo* FormGo = nullptr;

CursorDuring::CursorDuring(Qt::CursorShape shape) {
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

CursorDuring::~CursorDuring() {
    QGuiApplication::restoreOverrideCursor();
}

namespace {

// Repainting on every line would slow a long run down; a few times a second is enough to follow.
constexpr qint64 kRepaintIntervalMs = 100;
// How long a window just shown is given to appear on the screen before the run starts; a window
// system that never shows it (a minimised session, say) must not hold the run up for long.
constexpr qint64 kAppearWaitMs = 1000;
constexpr int kAppearPollMs = 10;

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isInside(const QObject* object, const QObject* ancestor) {
    for (; object != nullptr; object = object->parent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

/// The widget whose window `object` is, or `object` itself when it is no window.
const QObject* widgetOf(const QObject* object) {
    const auto* window = qobject_cast<const QWindow*>(object);
    if (window == nullptr) {
        return object;
    }
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

InputDropped::InputDropped() {
    qApp->installEventFilter(this);
}

InputDropped::~InputDropped() {
    // What the window system holds for the program arrives now, while it is still dropped.
    QGuiApplication::sync();
    qApp->removeEventFilter(this);
}

bool InputDropped::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type())) {
        return false;
    }
    // The run's own question is answered with the mouse and the keys.
    // The window system hands its input to a window first, which passes it on to its widgets.
    const QWidget* question = QApplication::activeModalWidget();
    return question == nullptr || !isInside(widgetOf(watched), question);
}

QString MemoLines::displayText(const std::string& line) {
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // A line of the memo must stay one block of the document.
        if ((u < 0x20 && u != '\t') || u == 0x7f || u == 0x2028 || u == 0x2029) {
            c = QChar::ReplacementCharacter;
        }
    }
    return text;
}

void MemoLines::set(int index, const std::string& line) {
    lines.at(static_cast<std::size_t>(index)) = line;
    QTextCursor cursor(memo->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(displayText(line));
    showProgress();
}

void MemoLines::add(const std::string& line) {
    lines.push_back(line);
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    if (lines.size() > 1) {
        cursor.insertBlock();
    }
    cursor.insertText(displayText(line));
    showProgress();
}

void MemoLines::clear() {
    lines.clear();
    memo->clear();
}

void MemoLines::waiting() {
    // Nothing arrives while the tools wait, so lines held back now would stay unseen.
    if (behind) {
        repaintNow();
    }
}

void MemoLines::showProgress() {
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    behind = true;
    if (!sinceRepaint.isValid() || sinceRepaint.elapsed() >= kRepaintIntervalMs) {
        repaintNow();
    }
}

void MemoLines::repaintNow() {
    // Paints without handling other events, so no user action can slip into a run.
    if (memo->isVisible()) {
        memo->viewport()->repaint();
    }
    sinceRepaint.start();
    behind = false;
}

TFormGo::TFormGo(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormGo"));
    setWindowTitle(QStringLiteral("FormGo"));
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    MemoOutput = new QPlainTextEdit(this);
    MemoOutput->setObjectName(QStringLiteral("MemoOutput"));
    MemoOutput->setReadOnly(true);
    MemoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoOutput->setUndoRedoEnabled(false);
    setCentralWidget(MemoOutput);
    memoLines = std::make_unique<MemoLines>(MemoOutput);

    move(150, 125);
    resize(870 * logicalDpiX() / 120, 600 * logicalDpiY() / 120);
}

TFormGo::~TFormGo() = default;

void TFormGo::StartRun(int x, int y, const QString& directory, const QString& commandLine,
                       const QString& fileName) {
    // A directory that cannot be entered leaves the run in the current one.
    host::changeDirectory(directory.toStdString());
    const CursorDuring busy(Qt::WaitCursor);
    const InputDropped untilTheRunEnds;
    setWindowTitle(fileName);
    if (!isVisible()) {
        move(x, y);
        show();
        waitUntilOnScreen();
    }
    raise();
    activateWindow();
    host::RunToolInMemo("tavrolo", commandLine.toStdString(), *memoLines);
    MemoOutput->verticalScrollBar()->setValue(MemoOutput->verticalScrollBar()->maximum());
}

void TFormGo::waitUntilOnScreen() {
    // The window system shows a new window some time after it was asked to, and a window not yet
    // on the screen paints nothing: without the wait the first run would be seen only once it
    // has ended, since the tools let no window messages through while they work.
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    tick.start(kAppearPollMs);
    while (!testAttribute(Qt::WA_Mapped) && waited.elapsed() < kAppearWaitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool TFormGo::saveLines(const QString& path, QString& error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    for (const std::string& line : memoLines->bytes()) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\r\n", 2);
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace gui
