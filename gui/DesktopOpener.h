// Opening a local document with the desktop's application for it (the table in an editor, a
// help page in the browser), with a message when that fails.
#pragma once

#include <QString>

class QWidget;

namespace gui {

/// Hands `path` (one argument, no shell) to the desktop's opener and returns without waiting.
/// When no opener can be started, or the opener ends with a failure, a message box over
/// `parent` says so: `heading` + ": " + the reason.
void openOnDesktop(const QString& path, QWidget* parent, const QString& heading);

} // namespace gui
