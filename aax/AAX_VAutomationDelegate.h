#pragma once

#include "aax/AAX_Interfaces.h"

/** The host's automation delegate: registration, value requests and reports, touch and release of parameters; every operation forwards to the host (see the wrapper table). */
class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
    AAX_WRAPPER_BODY (AAX_AUTOMATION_DELEGATE_OPERATIONS, AAX_AUTOMATION_DELEGATE_HELD)

    explicit AAX_VAutomationDelegate (IACFUnknown* unknown) : interfaces (unknown) {}
};
