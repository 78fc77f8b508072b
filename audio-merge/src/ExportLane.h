#pragma once
// Merges write one output file, so their exports take turns, in the order asked for. A turn
// lasts as long as its Turn object: the run keeps it until its completion has been handed to
// the caller and has returned, so the caller can move the file away before the next export
// replaces it. Any thread.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tracksew {

class ExportLane {
  public:
    class Turn {
      public:
        explicit Turn(ExportLane& lane) : lane_(lane) {}
        ~Turn() { lane_.release(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

      private:
        ExportLane& lane_;
    };
    using Start = std::function<void(std::shared_ptr<Turn> turn)>;

    // The lane every merge of the process shares.
    static ExportLane& shared();

    // Calls `start` now when the lane is free, else when the turns before it have ended.
    void enqueue(Start start);

  private:
    void release();

    std::mutex mutex_;
    bool busy_ = false;
    std::deque<Start> waiting_;
};

}  // namespace tracksew
