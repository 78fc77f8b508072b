#pragma once
// The media libraries' own log. Velora reports failures in its own words, in one line, so the
// libraries' encoder statistics and warnings stay silent unless VELORA_DEBUG is set in the
// environment. Call once at start, before any media work.

namespace media {

void quietLibraryLogUnlessDebugging();

}  // namespace media
