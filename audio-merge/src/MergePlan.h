#pragma once
// The composition and audio mix of one merge: the movie's picture and sound over its range at
// zero, each sound input at its start, every sound at its constant level. One thread.
#include <memory>
#include <variant>

#include "Tracksew/Tracksew.h"
#include "media/AudioMix.h"
#include "media/Composition.h"

namespace tracksew {

struct MergePlan {
    std::shared_ptr<media::Composition> composition;
    media::AudioMix audioMix;
};

// The plan, or why the inputs cannot be merged. `log` receives a failed picture insertion.
std::variant<MergePlan, TracksewFailure> planMerge(const Tracksew::Asset& video,
                                                   const std::vector<Tracksew::Asset>& audios,
                                                   const Tracksew::LogSink& log);

// The media layer's time for one of ours.
media::Time mediaTime(TracksewTime time);

}  // namespace tracksew
