// What the window tests share: a program directory of their own, answering modal dialogs, and
// a stand-in for the desktop's opener.
#pragma once

#include "host/Dos.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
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
/// exec()); the action must close that widget. Given several actions, it runs each on the next
/// modal widget shown after the one before was closed.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action)
        : ModalAnswer(QList<std::function<void(QWidget*)>>{std::move(action)}) {}
    explicit ModalAnswer(QList<std::function<void(QWidget*)>> actions)
        : actions(std::move(actions)) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != answered) {
                answered = nullptr;
            }
            if (modal == nullptr || modal == answered) {
                return;
            }
            answered = modal;
            const auto action = this->actions.takeFirst();
            if (this->actions.isEmpty()) {
                timer.stop();
            }
            action(modal);
            if (QApplication::activeModalWidget() != modal) {
                answered = nullptr;
            }
        });
        timer.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    QList<std::function<void(QWidget*)>> actions;
    /// The widget last acted on while it stays open (an action may close it later).
    QWidget* answered = nullptr;
    QTimer timer;
};

/// Takes the place of the desktop's opener (xdg-open, looked up on the PATH) while it lives: it
/// notes every path it is handed and ends with `exitStatus`.
class FakeOpener {
public:
    explicit FakeOpener(int exitStatus = 0) : previousPath(qgetenv("PATH")) {
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the fake opener");
        }
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                         .arg(log())
                         .arg(exitStatus)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + previousPath);
    }
    ~FakeOpener() { qputenv("PATH", previousPath); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    /// The paths handed over so far, in the order the opener got them.
    QStringList opened() const {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList paths = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        paths.removeLast();
        return paths;
    }

private:
    QString log() const { return dir.filePath(QStringLiteral("opened.log")); }

    QTemporaryDir dir;
    QByteArray previousPath;
};

/// Whether every opener that `owner` started has ended and its outcome was dealt with.
inline bool openersDone(const QObject* owner) {
    return owner->findChildren<QProcess*>().isEmpty();
}

} // namespace guitest
