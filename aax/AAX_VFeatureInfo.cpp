/*
 * Keeps a feature's id and the host's answer about it. Each FeatureProperties call wraps a fresh
 * host map that nothing here keeps, so the caller owns it.
 */
#include "aax/AAX_VFeatureInfo.h"

#include "aax/AAX_VPropertyMap.h"

AAX_VFeatureInfo::AAX_VFeatureInfo (const acfUID& featureId, IACFUnknown* hostFeatureInfo)
    : interfaces (hostFeatureInfo), feature (featureId)
{
}

AAX_IPropertyMap* AAX_VFeatureInfo::FeatureProperties() const
{
    auto* info = interfaces.held<0>();
    if (info == nullptr)
        return nullptr;

    IACFUnknown* hostMap = nullptr;
    if (info->AcquireProperties (&hostMap) != ACF_OK || hostMap == nullptr)
        return nullptr;

    auto* map = new AAX_VPropertyMap (nullptr, hostMap);
    hostMap->Release();
    return map;
}

const acfUID& AAX_VFeatureInfo::FeatureId() const
{
    return feature;
}
