// Opening a file the window reads (the configuration, the table) only when it is a regular file:
// a named pipe under that name would hold the window until something writes into it.
#pragma once

#include <QString>

class QFile;

namespace gui {

struct RegularFileOpen {
    bool opened = false;
    /// What the path names when it exists but is no regular file: "a named pipe", ...
    QString notRegular;
};

/// Opens `path` for reading into `file` when it is a regular file; anything else is not opened.
RegularFileOpen openRegularFile(const QString& path, QFile& file);

} // namespace gui
