// Pools and decoders are sized from the cores this process may use, not the machine's: under a
// restricted affinity mask (set on the test's own thread, which every thread it starts inherits)
// the core count, the band pool's lanes, the interpolation's render threads, the smart cut's
// share per edge encoder and libavcodec's decoder threads all follow it.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/interpolation/FrameInterpolator.h"
#include "media/threads/BandWorkers.h"
#include "media/threads/UsableCores.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace {

// Restricts the calling thread to the first `count` CPUs it may use now, and restores the mask
// when it goes.
class ScopedAffinity {
  public:
    explicit ScopedAffinity(int count) {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        granted_ = taken;
        sched_setaffinity(0, sizeof narrowed, &narrowed);
    }
    ~ScopedAffinity() { sched_setaffinity(0, sizeof saved_, &saved_); }
    int granted() const { return granted_; }

  private:
    cpu_set_t saved_;
    int granted_ = 0;
};

int decoderThreads(const std::string& clip) {
    auto asset = media::Asset::open(clip);
    auto decoder = media::StreamDecoder::open(
        clip, asset->tracksWithMediaType(media::MediaType::video).front().streamIndex);
    return decoder ? decoder->codecContext()->thread_count : -1;
}

}  // namespace

TEST(UsableCores, PoolsAndDecodersFollowTheAffinityMask) {
    velora::fixtures::ScratchDir scratch;
    velora::fixtures::ClipSpec spec;
    spec.width = 640;
    spec.height = 480;  // tall enough that libavcodec gives every core a thread
    spec.durationSeconds = 0.2;
    spec.withAudio = false;
    const std::string clip = scratch.file("clip.mp4");
    velora::fixtures::makeClip(clip, spec);

    for (int wanted : {1, 2, 3}) {
        ScopedAffinity affinity(wanted);
        const int cores = affinity.granted();
        SCOPED_TRACE(std::to_string(cores) + " cores");
        EXPECT_EQ(media::usableCores(), cores);
        EXPECT_EQ(media::coresEach(2), std::max(1, cores / 2));
        EXPECT_EQ(media::BandWorkers().lanes(), cores);
        EXPECT_EQ(media::interpolation::FrameInterpolator().settings().renderThreads, cores);
        // libavcodec's frame threads: one per core and one more, or one alone on a single core.
        EXPECT_EQ(decoderThreads(clip), cores == 1 ? 1 : cores + 1);
    }
    // An explicit count stands.
    EXPECT_EQ(media::BandWorkers(3).lanes(), 3);
    media::interpolation::InterpolatorSettings two;
    two.renderThreads = 2;
    EXPECT_EQ(media::interpolation::FrameInterpolator(two).settings().renderThreads, 2);
}

TEST(BandWorkers, EveryLaneRunsOnceAndConcurrentRunsTakeTurns) {
    media::BandWorkers workers(4);
    constexpr int kRuns = 50;
    std::vector<std::atomic<int>> hits(4);
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto band = [&](int lane) {
        if (lane == 0 && inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        ++hits[static_cast<size_t>(lane)];
        if (lane == 0) {
            --inside;
        }
    };
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c) {
        callers.emplace_back([&] {
            for (int i = 0; i < kRuns; ++i) {
                workers.run(4, band);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (const std::atomic<int>& count : hits) {
        EXPECT_EQ(count.load(), 3 * kRuns);
    }
    EXPECT_FALSE(overlapped.load());
}
