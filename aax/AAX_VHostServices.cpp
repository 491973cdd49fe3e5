/*
 * Creates all three host-services versions through the host's class factory.
 */
#include "aax/AAX_VHostServices.h"

AAX_VHostServices::AAX_VHostServices (IACFUnknown* hostUnknown)
{
    interfaces.createThroughFactoryOf<0, 1, 2> (hostUnknown, acf::CLSID_HostServices);
}
