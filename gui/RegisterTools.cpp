/*
 * Registers every tool with the tool host by calling each module's initialisation in one fixed
 * order, at most once per run.
 */
#include "gui/RegisterTools.h"

#include "convert/Convert.h"
#include "convert/Convert1.h"
#include "convert/Convert2.h"
#include "convert/Convert3.h"
#include "convert/Convert4.h"
#include "convert/Convert5.h"
#include "convert/Convert6.h"
#include "host/Dos.h"
#include "host/SubExec.h"
#include "pipeline/Combiner.h"
#include "pipeline/Expander.h"
#include "pipeline/MoorChk.h"
#include "pipeline/MoorCmb.h"
#include "pipeline/Splitter.h"
#include "pipeline/Supplmnt.h"
#include "pipeline/Tavrolo.h"

namespace gui {

void registerTools() {
    // The static flag makes a second call return at once, so no module is initialised twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Debug logging is switched off and host::FileControl is run before any module's
    // initialisation.
    host::DebugLog = false;
    host::FileControl();
    pipeline::TavroloInitialization();
    pipeline::ExpanderInitialization();
    convert::ConvertInitialization();
    convert::Convert1Initialization();
    convert::Convert2Initialization();
    convert::Convert3Initialization();
    convert::Convert4Initialization();
    convert::Convert5Initialization();
    convert::Convert6Initialization();
    pipeline::CombinerInitialization();
    pipeline::MoorChkInitialization();
    pipeline::MoorCmbInitialization();
    pipeline::SupplmntInitialization();
    pipeline::SplitterInitialization();
}

} // namespace gui
