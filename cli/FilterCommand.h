#pragma once
// `velora-cli filters [--json]`: the filter strip's entries, index, title and platform name.
// `velora-cli filter NAME INPUT [-o OUTPUT] [--json]`: a clip through one filter (NAME a title
// such as "Noir" or a platform name such as "CIPhotoEffectNoir").
#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace velora::cli {

class FilterCommands {
  public:
    // Adds both subcommands to `app`; keep this object alive until after parsing.
    explicit FilterCommands(CLI::App& app);
    // The exit status when one of the two was chosen and has run; nothing otherwise.
    std::optional<int> runIfChosen() const;

  private:
    int list() const;
    int render() const;

    CLI::App* list_;
    CLI::App* render_;
    bool listJson_ = false;
    std::string name_;
    std::string input_;
    std::string output_;  // a new EffectVideo working file when empty
    bool renderJson_ = false;
};

}  // namespace velora::cli
