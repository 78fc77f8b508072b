// The preview player on edit lists of one clip, without a screen: for each edit kind, the time
// from the change (the list folded and a player made on its composition as the editor makes it,
// sought to where the preview stood) to the first picture of the new list, over 20 changes at
// other positions, with the time the fold alone takes; the pictures shown and dropped over 10 s
// of playback; the sound's offset from the pictures over that playback (the time being heard
// against the time of the picture on screen, at each new picture; with an audio device only);
// CPU use over the playback; and the peak memory of each row, run in a process of its own,
// against the preview of the clip itself. Run by bench/preview/run.
//
// Usage: velora_preview_bench CLIP MUSIC [ROW]  (with ROW: that row alone, as numbers)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/Edit.h"
#include "editing/ListComposition.h"
#include "editor/PlayerPreview.h"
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

// A player on `list` (or on the clip), made as the editor makes it.
std::shared_ptr<Player> makePlayer(const editing::EditList& list, bool clipItself) {
    if (clipItself) {
        auto player = std::make_shared<Player>();
        player->setPictureFitSize(kPreviewSize);
        player->replaceCurrentItem(QString::fromStdString(list.source));
        return player;
    }
    QString error;
    std::optional<editor::ListPlayer> made = editor::playerOnList(list, kPreviewSize, &error);
    if (!made) {
        std::fprintf(stderr, "the list cannot be played: %s\n", error.toUtf8().constData());
        return nullptr;
    }
    return made->player;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

struct Result {
    double median = 0;
    double p95 = 0;
    double foldMs = 0;
    int shown = 0;
    int dropped = 0;
    double offsetMs = -1;  // the 95th percentile of the sound's offset; -1: no sound heard
    double worstOffsetMs = -1;
    double cores = 0;
    double peakMb = 0;
};

Result measure(const Row& row, const std::string& clip) {
    const editing::EditList list{clip, row.edits};
    const bool clipItself = row.edits.empty();
    Result result;
    std::vector<double> taps;
    std::vector<double> folds;
    double duration = 10;
    for (int change = 0; change < kChanges; ++change) {
        if (!clipItself) {
            QElapsedTimer fold;
            fold.start();
            media::MediaError error;
            editing::composeList(list, &error);
            folds.push_back(static_cast<double>(fold.nsecsElapsed()) / 1e6);
        }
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
    result.foldMs = folds.empty() ? 0 : percentile(folds, 0.5);

    std::shared_ptr<Player> player = makePlayer(list, clipItself);
    waitUntil([&] { return !player->currentPicture().isNull(); }, 20000);
    const int shownBefore = player->presentedFrameCount();
    std::vector<double> offsets;
    QObject::connect(player.get(), &Player::pictureChanged, [&] {
        if (std::optional<media::Time> heard = player->heardSoundTime()) {
            offsets.push_back(std::abs((player->currentPictureTime() - *heard).seconds()) * 1000.0);
        }
    });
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
    if (!offsets.empty()) {
        result.offsetMs = percentile(offsets, 0.95);
        result.worstOffsetMs = percentile(offsets, 1.0);
    }
    result.peakMb = peakMegabytes();
    return result;
}

std::vector<Row> rowsFor(const std::string& music) {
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
    return rows;
}

// Runs row `index` in a process of its own (its peak memory its own): its numbers.
std::optional<Result> measureApart(const std::string& program, const std::string& clip,
                                   const std::string& music, size_t index) {
    const std::string command =
        "'" + program + "' '" + clip + "' '" + music + "' " + std::to_string(index);
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        return std::nullopt;
    }
    Result r;
    const int read =
        std::fscanf(child, "%lf %lf %lf %d %d %lf %lf %lf %lf", &r.median, &r.p95, &r.foldMs,
                    &r.shown, &r.dropped, &r.offsetMs, &r.worstOffsetMs, &r.cores, &r.peakMb);
    const int status = pclose(child);
    if (read != 9 || status != 0) {
        return std::nullopt;
    }
    return r;
}

std::string milliseconds(double value) {
    if (value < 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: velora_preview_bench CLIP MUSIC [ROW]\n");
        return 2;
    }
    const std::string clip = argv[1];
    const std::string music = argv[2];
    const std::vector<Row> rows = rowsFor(music);
    if (argc > 3) {
        QApplication application(argc, argv);
        const size_t index = std::strtoul(argv[3], nullptr, 10);
        if (index >= rows.size()) {
            return 2;
        }
        const Result r = measure(rows[index], clip);
        std::printf("%f %f %f %d %d %f %f %f %f\n", r.median, r.p95, r.foldMs, r.shown, r.dropped,
                    r.offsetMs, r.worstOffsetMs, r.cores, r.peakMb);
        return 0;
    }

    std::printf("%-16s %9s %9s %8s %7s %8s %8s %8s %7s %8s\n", "edit", "median ms", "p95 ms",
                "fold ms", "shown", "dropped", "sync ms", "worst ms", "cores", "peak MB");
    std::vector<double> medians;
    std::vector<double> p95s;
    double worstOffset = -1;
    int shownAll = 0;
    int droppedAll = 0;
    double clipPeak = 0;
    double listPeak = 0;
    for (size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        const std::optional<Result> measured = measureApart(argv[0], clip, music, index);
        if (!measured) {
            std::printf("%-16s failed\n", row.name.c_str());
            continue;
        }
        const Result& result = *measured;
        std::printf("%-16s %9.1f %9.1f %8.1f %7d %8d %8s %8s %7.2f %8.0f\n", row.name.c_str(),
                    result.median, result.p95, result.foldMs, result.shown, result.dropped,
                    milliseconds(result.offsetMs).c_str(),
                    milliseconds(result.worstOffsetMs).c_str(), result.cores, result.peakMb);
        std::fflush(stdout);
        if (row.edits.empty()) {
            clipPeak = result.peakMb;
            continue;
        }
        listPeak = std::max(listPeak, result.peakMb);
        medians.push_back(result.median);
        p95s.push_back(result.p95);
        worstOffset = std::max(worstOffset, result.offsetMs);
        shownAll += result.shown;
        droppedAll += result.dropped;
    }
    if (medians.empty()) {
        return 1;
    }
    std::printf("peak memory %.0f MB against the clip's own preview %.0f MB (%.2fx)\n", listPeak,
                clipPeak, clipPeak > 0 ? listPeak / clipPeak : 0.0);
    const double droppedPercent =
        shownAll + droppedAll > 0 ? 100.0 * droppedAll / (shownAll + droppedAll) : 0.0;
    std::printf("tap-to-picture median %.0f ms, p95 %.0f ms; dropped %.1f %%; offset %s ms\n",
                percentile(medians, 0.5), percentile(p95s, 0.95), droppedPercent,
                worstOffset < 0 ? "-" : milliseconds(worstOffset).c_str());
    return 0;
}
