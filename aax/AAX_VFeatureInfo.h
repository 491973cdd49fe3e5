#pragma once

#include "aax/AAX_Interfaces.h"

/** What the host tells about one feature. */
class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
    AAX_WRAPPER_BODY (AAX_FEATURE_INFO_OPERATIONS, AAX_FEATURE_INFO_HELD)

    AAX_VFeatureInfo (const acfUID& featureId, IACFUnknown* hostFeatureInfo);

private:
    acfUID feature;
};
