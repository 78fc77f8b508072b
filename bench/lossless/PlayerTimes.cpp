// Decodes a movie through the preview player's own decoders (media/playback) and prints, as one
// JSON line, the pictures' count and first and last times and the sound's start and end, as the
// player would present them: what bench/lossless/run holds against the other players.
//
// Usage: velora-player-times FILE
#include <chrono>
#include <cstdio>
#include <thread>

#include "media/Asset.h"
#include "media/playback/PictureDecoder.h"
#include "media/playback/SoundDecoder.h"

namespace {

// Takes every item a decoder queues, in order, until it has none left to give.
// `finished(generation)`: every item of the decoder's generation has been queued.
template <typename Decoder, typename Finished, typename Take>
void drain(Decoder& decoder, Finished finished, Take take) {
    std::optional<uint64_t> generation;
    auto any = [](const auto&) { return true; };
    while (true) {
        if (auto item = decoder.popIf(any)) {
            generation = item->generation;
            take(*item);
        } else if (generation && finished(*generation)) {
            // Everything is queued: what is left in the queue is the end.
            while (auto rest = decoder.popIf(any)) {
                take(*rest);
            }
            return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velora-player-times FILE\n");
        return 2;
    }
    media::MediaError error;
    auto asset = media::Asset::open(argv[1], &error);
    if (!asset) {
        std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
        return 1;
    }
    auto pictures = asset->tracksWithMediaType(media::MediaType::video);
    auto sounds = asset->tracksWithMediaType(media::MediaType::audio);
    if (pictures.empty() || sounds.empty()) {
        std::fprintf(stderr, "the movie needs a picture and a sound\n");
        return 1;
    }
    auto pictureDecoder = media::PictureDecoder::open(argv[1], pictures.front(), &error);
    auto soundDecoder =
        media::SoundDecoder::open(argv[1], sounds.front(), media::SoundFormat{}, &error);
    if (!pictureDecoder || !soundDecoder) {
        std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
        return 1;
    }
    pictureDecoder->setFitBox({64, 36});
    pictureDecoder->start();
    soundDecoder->start();
    int count = 0;
    double first = -1;
    double last = -1;
    drain(
        *pictureDecoder, [&](uint64_t generation) { return pictureDecoder->isDrained(generation); },
        [&](const media::Picture& picture) {
            const double seconds = picture.time.seconds();
            first = count++ == 0 ? seconds : first;
            last = seconds;
        });
    double soundStart = -1;
    double soundEnd = -1;
    const media::SoundFormat& format = soundDecoder->format();
    drain(
        *soundDecoder, [&](uint64_t generation) { return soundDecoder->isFinished(generation); },
        [&](const media::SoundChunk& chunk) {
            soundStart = soundStart < 0 ? chunk.start.seconds() : soundStart;
            soundEnd = chunk.start.seconds() + static_cast<double>(chunk.bytes.size()) /
                                                   format.bytesPerFrame() / format.sampleRate;
        });
    std::printf(
        "{\"pictures\": %d, \"first\": %.6f, \"last\": %.6f, \"sound_start\": %.6f, "
        "\"sound_end\": %.6f}\n",
        count, first, last, soundStart, soundEnd);
    return 0;
}
