#pragma once

// On Windows the SDK is a DLL of the host's, imported by the host and by every
// plug-in; elsewhere it is a plain library.
#if defined(_WIN32) && defined(HOSTSDK_BUILDING_DLL)
#define HOSTSDK_API __declspec(dllexport)
#elif defined(_WIN32)
#define HOSTSDK_API __declspec(dllimport)
#else
#define HOSTSDK_API
#endif
