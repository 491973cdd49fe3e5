#pragma once

namespace talvora::gui
{
/** Whether the X server reports this program's held keys as repeated presses
    only, without a release before each repeat. */
bool displayRepeatsHeldKeysAsPressesOnly();
}
