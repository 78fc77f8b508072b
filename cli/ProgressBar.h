#pragma once
// A one-line progress bar on a terminal's stderr, with the time left once it can be told;
// silent when stderr is not a terminal.
#include <chrono>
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
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::string lastLine_;
};

// "1:05 left", "1:02:03 left" after `elapsedSeconds` at `fraction` done, at the pace so far;
// empty while too little is done (under 2 % or a second) to tell.
std::string remainingTimeText(double elapsedSeconds, float fraction);

}  // namespace velora::cli
