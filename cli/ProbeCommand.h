#pragma once
// `velora-cli probe INPUT`: the file's duration and tracks as JSON.
#include <nlohmann/json.hpp>
#include <string>

#include "media/Asset.h"

namespace velora::cli {

nlohmann::json describeAsset(const media::Asset& asset);
int runProbe(const std::string& input);

}  // namespace velora::cli
