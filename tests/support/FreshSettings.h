#pragma once

namespace talvora::test
{
/** Puts every process-wide setting back to its start value and removes the
    stored settings file. Runs before every test (see FreshSettings.cpp), so
    an engine that saved its settings in one test never changes the next. */
void restoreStartSettings();
}
