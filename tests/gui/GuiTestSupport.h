// What the window tests share: a program directory of their own, answering modal dialogs, and
// catching the documents the windows would open on the desktop.
#pragma once

#include "host/Dos.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

namespace guitest {

/// A temporary directory (also the current one) with a program directory "prog" inside it;
/// the tools and windows take "prog" as the program's directory while the guard lives.
class ProgramDir {
public:
    explicit ProgramDir(const std::string& config = {}, bool withConfig = true) {
        std::filesystem::create_directory(root.path() / "prog");
        host::SetProgramDir(prog());
        if (withConfig) {
            write("TAVROLO.CFG", config);
        }
    }
    ~ProgramDir() { host::SetProgramDir({}); }
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    /// The program directory, with a trailing '/'.
    std::string prog() const { return (root.path() / "prog").string() + "/"; }
    std::string dir() const { return root.path().string(); }
    void write(const std::string& name, const std::string& text) const {
        testsupport::writeFile(prog() + name, text);
    }

    testsupport::TempDir root;
};

/// Runs `action` once on the next modal widget shown while it lives (for code that must call
/// exec()); the action must close that widget.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action) : action(std::move(action)) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer.stop();
                this->action(modal);
            }
        });
        timer.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    std::function<void(QWidget*)> action;
    QTimer timer;
};

/// Takes the place of the desktop's opener for local files while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace guitest
