#pragma once

#include "aax/host/HostInterfaces.h"

/*  The seven functions an AAX host calls by name. Each answers a result code;
    an exception escaping any of them answers 0x8000FFFF. Outputs the host
    passes as null are never written. */
#define ACF_EXPORT extern "C" __attribute__ ((visibility ("default")))

/** Registers the plug-in; -20044 for a null output. */
ACF_EXPORT ACFRESULT ACFRegisterPlugin (IACFUnknown* hostUnknown, IACFPluginDefinition** pluginDefinition);
/** Registers nothing: the output becomes null; 0. */
ACF_EXPORT ACFRESULT ACFRegisterComponent (IACFUnknown* hostUnknown, const acfUID* componentId, IACFUnknown** component);
/** No objects are made by class identifier: the output becomes null; -20009. */
ACF_EXPORT ACFRESULT ACFGetClassFactory (IACFUnknown* hostUnknown, const acfUID* classId, const acfUID* iid, void** factory);
/** The number of plug-in objects still alive: 0 when the module may go. */
ACF_EXPORT ACFRESULT ACFCanUnloadNow (IACFUnknown* hostUnknown);
/** Takes the host services (a second call keeps the first ones); 0. */
ACF_EXPORT ACFRESULT ACFStartup (IACFUnknown* hostUnknown);
/** Drops the host services; 0. */
ACF_EXPORT ACFRESULT ACFShutdown (IACFUnknown* hostUnknown);
/** The interface version the plug-in was built for; -20044 for a null output. */
ACF_EXPORT ACFRESULT ACFGetSDKVersion (uint64_t* version);
