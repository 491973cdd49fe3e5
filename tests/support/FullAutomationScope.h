#pragma once

#include "engine/GlobalSettings.h"

/** Sets "Full Automation" for the life of a test and puts it back after. */
struct FullAutomationScope
{
    explicit FullAutomationScope (bool on) : previous (talvora::GlobalSettings::fullAutomation.load())
    {
        talvora::GlobalSettings::fullAutomation.store (on);
    }
    ~FullAutomationScope() { talvora::GlobalSettings::fullAutomation.store (previous); }
    FullAutomationScope (const FullAutomationScope&) = delete;
    FullAutomationScope& operator= (const FullAutomationScope&) = delete;
    const bool previous;
};
