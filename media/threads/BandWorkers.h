#pragma once
// Runs the bands of one picture at once: one on the calling thread, the others on helper threads
// that wait between pictures (owned and joined here), so a large filter or an interpolated
// picture uses every core the process may use. Any thread; concurrent runs take turns.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

class BandWorkers {
  public:
    // `lanes` lanes, or (0) as many as the cores this process may use, at most 16; no helper
    // starts before the first run that wants one.
    explicit BandWorkers(int lanes = 0);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int lanes() const { return lanes_; }
    // Runs band(lane) for every lane in [0, count) at once (count at most lanes()); lane 0 on the
    // calling thread. Returns when all have returned; rethrows the first exception one threw.
    void run(int count, const std::function<void(int lane)>& band);

  private:
    void help(int lane);

    int lanes_;
    std::mutex runMutex_;  // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* band_ = nullptr;
    int count_ = 0;
    long generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> helpers_;
};

}  // namespace media
