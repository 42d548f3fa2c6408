/*
 * Opens a local file with the desktop's application without waiting for it, and reports a failure
 * in a message box. When xdg-open is found, it runs as a child process and signal handlers judge
 * its exit. Otherwise the call falls back to QDesktopServices, which only tells whether something
 * was started.
 */
#include "gui/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace gui {

namespace {

const QString kOpener = QStringLiteral("xdg-open");

// The box reads heading + ": " + reason + ".", titled with the application name.
void reportFailure(QWidget* parent, const QString& heading, const QString& reason) {
    QMessageBox::warning(parent, QCoreApplication::applicationName(),
                         QStringLiteral("%1: %2.").arg(heading, reason));
}

} // namespace

void openOnDesktop(const QString& path, QWidget* parent, const QString& heading) {
    const QString opener = QStandardPaths::findExecutable(kOpener);
    if (opener.isEmpty()) {
        // Qt knows other ways to the desktop; it can only tell whether one of them started.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            reportFailure(parent, heading, QStringLiteral("no application for it was started"));
        }
        return;
    }
    // Qt's own call of the opener reports success once the opener has started, even when it
    // then finds no application; only its exit status tells.
    auto* process = new QProcess(parent != nullptr ? static_cast<QObject*>(parent) : qApp);
    process->setProgram(opener);
    process->setArguments({path});
    // The opener reads nothing from the terminal, and its output goes to the program's own
    // channels.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // owner turns null if the widget goes before the opener ends, so the message box then gets no
    // parent rather than a dangling one.
    const QPointer<QWidget> owner(parent);
    QObject::connect(
        process, &QProcess::finished, process,
        [process, owner, heading](int exitCode, QProcess::ExitStatus status) {
            // deleteLater rather than delete, because the process is still emitting this signal.
            process->deleteLater();
            if (status == QProcess::CrashExit) {
                reportFailure(owner, heading,
                              QStringLiteral("the desktop's opener %1 crashed").arg(kOpener));
            } else if (exitCode != 0) {
                reportFailure(owner, heading,
                              QStringLiteral("the desktop's opener %1 ended with exit status "
                                             "%2; check that the desktop has an application "
                                             "for this kind of file")
                                  .arg(kOpener)
                                  .arg(exitCode));
            }
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, owner, heading](QProcess::ProcessError error) {
                         // Only a failed start is reported here; for that error Qt does not emit
                         // finished.
                         if (error != QProcess::FailedToStart) {
                             return; // a crash also ends in finished
                         }
                         process->deleteLater();
                         reportFailure(owner, heading,
                                       QStringLiteral("the desktop's opener %1 could not be "
                                                      "started (%2)")
                                           .arg(kOpener, process->errorString()));
                     });
    // start returns at once, and the handlers above report the outcome later.
    process->start();
}

} // namespace gui
