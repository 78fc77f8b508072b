#pragma once
// `velora-cli render PROJECT.velora [-o OUTPUT] [--reencode] [--json]`: a project's edit list
// rendered once from its clip.
#include <string>

namespace velora::cli {

struct RenderArguments {
    std::string project;
    std::string output;  // empty: the working file of the list's last tool
    bool reencode = false;
    bool json = false;
};

int runRender(const RenderArguments& arguments);

}  // namespace velora::cli
