#pragma once
// A one-line progress bar on a terminal's stderr; silent when stderr is not a terminal.
#include <string>

namespace velora::cli {

class ProgressBar {
  public:
    explicit ProgressBar(std::string label);
    void update(float fraction);
    void finish();

  private:
    std::string label_;
    bool enabled_;
    int lastPercent_ = -1;
};

}  // namespace velora::cli
