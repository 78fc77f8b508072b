#pragma once
// The export of a part of one clip that copies the compressed pictures of every whole group of
// pictures inside the range and re-encodes only the partial groups at its two ends: frame
// accurate, untouched in the middle, and as fast as encoding the ends. Where the source does not
// splice cleanly, or the result fails its check, the export re-encodes everything instead, with
// the same result. Runs on the export's thread.
#include "media/export/ExportJob.h"

namespace media {

// Writes `job`; `used` tells which way the file was written. Gives the error that stopped it.
std::optional<MediaError> runSmartCutOrTranscode(const ExportJob& job, CutMethod& used);

}  // namespace media
