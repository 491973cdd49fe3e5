/*
 * Wraps the host's answer about one feature; null when the description service is missing, the
 * query fails or it returns no object.
 */
#include "aax/AAX_VDescriptionHost.h"

#include "aax/AAX_VFeatureInfo.h"

AAX_IFeatureInfo* AAX_VDescriptionHost::QueryFeature (const acfUID& featureId) const
{
    auto* host = interfaces.held<0>();
    if (host == nullptr)
        return nullptr;

    IACFUnknown* hostInfo = nullptr;
    if (host->AcquireFeatureProperties (featureId, &hostInfo) != ACF_OK || hostInfo == nullptr)
        return nullptr;

    auto* info = new AAX_VFeatureInfo (featureId, hostInfo);
    hostInfo->Release();
    return info;
}
