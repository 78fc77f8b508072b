/*
 * Defines the Tracksew version as a number and as text.
 */
#include "Tracksew/TracksewVersion.h"

extern "C" {
const double TracksewVersionNumber = 1.0;
const char TracksewVersionString[] = "Tracksew " TRACKSEW_VERSION " (" TRACKSEW_BUILD_TYPE ")";
}
