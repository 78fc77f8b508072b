// Rewrites the reordering an HEVC stream declares, to make a stream whose decoder hands pictures
// back out of presentation order: the decoder reorders only as deep as the stream says. Test-only;
// any thread, each call independent.
#pragma once

#include <string>

namespace velora::footage {

// In place, on an MP4 or MOV file with one HEVC track: every copy of its sequence parameter set
// declares `depth` pictures of reordering (sps_max_num_reorder_pics). The file keeps its length
// (the shorter parameter set is padded with zero bytes). Throws std::runtime_error when the file
// holds no parameter set this can rewrite.
void declareHevcReorderDepth(const std::string& path, int depth);

}  // namespace velora::footage
