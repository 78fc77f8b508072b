#pragma once
// `velora-cli merge MOVIE[,options] [SOUND[,options]]... [-o OUTPUT]`: sound files laid under a
// movie with Tracksew. Options: start=S (seconds), volume=V, duration=D.
#include <string>
#include <vector>

namespace velora::cli {

int runMerge(const std::string& movie, const std::vector<std::string>& sounds,
             const std::string& output);

}  // namespace velora::cli
