#pragma once
// The version of the Tracksew library loaded at run time, readable from C as well.
#include "Tracksew/TracksewExport.h"

extern "C" {
// 1.0 for this release.
TRACKSEW_EXPORT extern const double TracksewVersionNumber;
// The library's name, version and build, e.g. "Tracksew 1.0.0 (RelWithDebInfo)".
TRACKSEW_EXPORT extern const char TracksewVersionString[];
}
