/*
 * Prints two console lines: a fixed notice, then the label followed by the first parameter cut to
 * short text, with nothing after the label when no parameter is given.
 */
#include "convert/Convert5.h"

#include "host/ShortText.h"
#include "host/TextFile.h"

namespace convert {

void TConvert5::Main() {
    std::string argument;
    if (GetParamCount() >= 1) {
        argument = host::cutShort(GetParam(1));
    }
    host::consoleLine("CONVERT5: JEDEC OPTION IS NOT IMPLEMENTED");
    host::consoleLine(host::StrPlusStr("RECEIVED ARGUMENT: ", argument));
}

void Convert5Initialization() {
    host::RegisterTool<TConvert5>("CONVERT5");
}

} // namespace convert
