// Makes every tool known to the tool host, in the registry's fixed order.
#pragma once

namespace gui {

/// Runs each tool module's initialisation once, in order; later calls do nothing.
void registerTools();

} // namespace gui
