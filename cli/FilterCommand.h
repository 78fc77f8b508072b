#pragma once
// `velora-cli filters [--json]`: the filter strip's entries, index, title and platform name.
// `velora-cli filter NAME INPUT [-o OUTPUT] [--json]`: a clip through one filter (NAME a title
// such as "Noir" or a platform name such as "CIPhotoEffectNoir").
#include <string>

namespace velora::cli {

struct FilterArguments {
    std::string name;
    std::string input;
    std::string output;  // a new EffectVideo working file when empty
    bool json = false;
};

int listFilters(bool json);
int renderFilter(const FilterArguments& arguments);

}  // namespace velora::cli
