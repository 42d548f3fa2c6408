// The causes that the tools add to a message about a file they could not open, so that a user
// learns what to mend: "FATAL ERROR: UNABLE TO OPEN OUTPUTFILE x.min, FOLDER /home/u/t CANNOT BE
// WRITTEN". Each is found by looking at the file system after the failure.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// "NOT A REGULAR FILE" when a fifo, a device or a directory stands under `name`; empty when the
/// name is missing or holds a file.
std::string ReadFailureCause(std::string_view name);

/// Why a file `name` could not be made or written: "FOLDER dir CANNOT BE WRITTEN" (dir in full)
/// when its folder may not be written, "PROBABLY DISK FULL" when `ioResult` or the file system
/// says there is no room; empty when neither is known.
std::string WriteFailureCause(std::string_view name, int ioResult = 0);

/// `message`, then ", " and `cause` when there is one.
std::string WithCause(std::string message, std::string_view cause);

} // namespace host
