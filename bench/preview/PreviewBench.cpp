// The preview player on edit lists of one clip, without a screen: for each edit kind, the time
// from the change (the list folded, a player made on its composition and sought to where the
// preview stood) to the first picture of the new list, over 20 changes at other positions; the
// pictures shown and dropped over 10 s of playback; the offset of the sound after a seek from the
// picture it lands on; CPU use over the playback; and peak memory against the preview of the clip
// itself. Run by bench/preview/run.
//
// Usage: velora_preview_bench CLIP MUSIC
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/Edit.h"
#include "editing/ListComposition.h"
#include "editing/ReversedPictures.h"
#include "editor/FilterPreview.h"
#include "imaging/FilterTable.h"
#include "media/playback/CompositionSound.h"
#include "platform/player/Player.h"

namespace {

using namespace velora;

constexpr int kChanges = 20;
constexpr int kPlayMilliseconds = 10000;
const QSize kPreviewSize(640, 360);  // the editor's preview on a 1280-wide window

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs the event loop until `done` holds (looked at every millisecond); false after the limit.
bool waitUntil(const std::function<bool()>& done, int limitMilliseconds) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    bool timedOut = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limitMilliseconds, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    poll.start();
    loop.exec();
    return !timedOut;
}

struct Row {
    std::string name;
    std::vector<editing::Edit> edits;  // empty: the clip itself, as today's preview plays it
};

// A player on `list` (or on the clip), its filters at the preview's scale, as the editor makes it.
std::shared_ptr<Player> makePlayer(const editing::EditList& list, bool clipItself) {
    auto player = std::make_shared<Player>();
    player->setPictureFitSize(kPreviewSize);
    if (clipItself) {
        player->replaceCurrentItem(QString::fromStdString(list.source));
        return player;
    }
    media::MediaError error;
    std::optional<editing::ListComposition> folded = editing::composeList(list, &error);
    if (!folded) {
        std::fprintf(stderr, "the list cannot be played: %s\n", error.localizedDescription.c_str());
        return nullptr;
    }
    player->replaceCurrentItem(folded->composition,
                               std::make_shared<editing::ReversedPictures>(size_t{64} << 20));
    if (!folded->filters.empty()) {
        const QSize movie = player->presentationSize();
        std::vector<Player::FrameHandler> handlers;
        for (imaging::FilterId filter : folded->filters) {
            handlers.push_back(editor::filterPictureHandler(filter, movie));
        }
        player->setFrameHandler([handlers](QImage& picture) {
            for (const auto& handler : handlers) {
                handler(picture);
            }
        });
    }
    return player;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

struct Result {
    double median = 0;
    double p95 = 0;
    int shown = 0;
    int dropped = 0;
    double offsetMs = 0;
    double cores = 0;
    double peakMb = 0;
};

// The sound's first sample after a seek to `time`, against `time` (where the picture lands).
double soundOffsetMs(const editing::EditList& list, media::Time time) {
    media::MediaError error;
    std::optional<editing::ListComposition> folded = editing::composeList(list, &error);
    if (!folded) {
        return 0;
    }
    std::unique_ptr<media::CompositionSound> sound = media::CompositionSound::open(
        folded->composition, nullptr, {48000, 2, media::SampleType::float32});
    if (!sound) {
        return 0;
    }
    const uint64_t generation = sound->seek(time);
    std::optional<media::SoundChunk> first;
    waitUntil(
        [&] {
            first = sound->popIf(
                [&](const media::SoundChunk& chunk) { return chunk.generation == generation; });
            return first.has_value() || sound->isFinished(generation);
        },
        10000);
    return first ? std::abs((first->start - time).seconds()) * 1000.0 : 0;
}

Result measure(const Row& row, const std::string& clip) {
    const editing::EditList list{clip, row.edits};
    const bool clipItself = row.edits.empty();
    Result result;
    std::vector<double> taps;
    double duration = 10;
    for (int change = 0; change < kChanges; ++change) {
        QElapsedTimer tap;
        tap.start();
        std::shared_ptr<Player> player = makePlayer(list, clipItself);
        if (!player) {
            return result;
        }
        duration = player->duration().seconds();
        // Where the preview stood: another place of the timeline each time.
        const double at = duration * (0.05 + 0.9 * change / kChanges);
        player->seek(media::Time{static_cast<int64_t>(at * 1e6), 1000000});
        if (!waitUntil([&] { return !player->currentPicture().isNull(); }, 20000)) {
            std::fprintf(stderr, "%s: no picture after a change\n", row.name.c_str());
        }
        taps.push_back(static_cast<double>(tap.nsecsElapsed()) / 1e6);
    }
    result.median = percentile(taps, 0.5);
    result.p95 = percentile(taps, 0.95);

    std::shared_ptr<Player> player = makePlayer(list, clipItself);
    waitUntil([&] { return !player->currentPicture().isNull(); }, 20000);
    const int shownBefore = player->presentedFrameCount();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player->play();
    waitUntil([&] { return !player->isPlaying() || wall.elapsed() >= kPlayMilliseconds; },
              kPlayMilliseconds + 5000);
    player->pause();
    const double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    result.cores = (cpuSeconds() - cpuBefore) / wallSeconds;
    result.shown = player->presentedFrameCount() - shownBefore;
    result.dropped = player->droppedFrameCount();
    result.offsetMs =
        clipItself ? 0 : soundOffsetMs(list, media::Time{int64_t(duration * 5e5), 1000000});
    result.peakMb = peakMegabytes();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velora_preview_bench CLIP MUSIC\n");
        return 2;
    }
    const std::string clip = argv[1];
    const std::string music = argv[2];
    std::vector<Row> rows{{"clip", {}}};
    for (double factor : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}) {
        char name[32];
        std::snprintf(name, sizeof name, "speed %.2fx", factor);
        rows.push_back({name, {editing::SpeedEdit{factor, false}}});
    }
    rows.push_back({"smooth 0.25x", {editing::SpeedEdit{0.25, true}}});
    rows.push_back({"smooth 0.50x", {editing::SpeedEdit{0.5, true}}});
    rows.push_back({"curve flash-in", {editing::CurveEdit{"flash-in", {}, false}}});
    rows.push_back({"reverse", {editing::ReverseEdit{}}});
    for (const char* filter : {"Noir", "Chrome", "Fade"}) {
        rows.push_back({std::string("filter ") + filter, {editing::FilterEdit{filter}}});
    }
    rows.push_back({"music", {editing::MusicEdit{music}}});

    std::printf("%-16s %9s %9s %7s %8s %8s %7s %9s\n", "edit", "median ms", "p95 ms", "shown",
                "dropped", "sound ms", "cores", "peak MB");
    std::vector<double> medians;
    std::vector<double> p95s;
    double worstOffset = 0;
    int shownAll = 0;
    int droppedAll = 0;
    double clipPeak = 0;
    for (const Row& row : rows) {
        const Result result = measure(row, clip);
        std::printf("%-16s %9.1f %9.1f %7d %8d %8.1f %7.2f %9.0f\n", row.name.c_str(),
                    result.median, result.p95, result.shown, result.dropped, result.offsetMs,
                    result.cores, result.peakMb);
        std::fflush(stdout);
        if (row.edits.empty()) {
            clipPeak = result.peakMb;
            continue;
        }
        medians.push_back(result.median);
        p95s.push_back(result.p95);
        worstOffset = std::max(worstOffset, result.offsetMs);
        shownAll += result.shown;
        droppedAll += result.dropped;
    }
    std::printf("peak memory %.0f MB against the clip's own preview %.0f MB (%.2fx)\n",
                peakMegabytes(), clipPeak, clipPeak > 0 ? peakMegabytes() / clipPeak : 0.0);
    const double droppedPercent =
        shownAll + droppedAll > 0 ? 100.0 * droppedAll / (shownAll + droppedAll) : 0.0;
    std::printf("tap-to-picture median %.0f ms, p95 %.0f ms; dropped %.1f %%; offset %.0f ms\n",
                percentile(medians, 0.5), percentile(p95s, 0.95), droppedPercent, worstOffset);
    return 0;
}
