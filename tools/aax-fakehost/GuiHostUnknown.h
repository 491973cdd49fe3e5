#pragma once

#include "aax/host/AcfIdentifiers.h"

namespace aaxhost
{
/** The unknown a host hands an instance's GUI: it answers the effect
    parameters with the object the host chooses for them, and everything else
    with the instance's controller. It lives as long as the GUI it serves. */
struct GuiHostUnknown final : IACFUnknown
{
    IACFUnknown* controller = nullptr;
    IACFUnknown* effect = nullptr;

    ACFRESULT QueryInterface (const acfUID& iid, void** object) override
    {
        return (iid == acf::IID_EffectParametersV1 ? effect : controller)->QueryInterface (iid, object);
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
};
}
