// Plays a 1080p30 H.264 + AAC clip (10 s, made with the ffmpeg command line unless one is given)
// through a PlayerView at a few view sizes and prints, for each, the pictures shown and dropped
// and the wall and CPU time the playback took. With --filters, plays it again through each colour
// filter as the editor's live preview does (titles or platform names, or "all").
// Runs on any Qt platform (offscreen is fine).
//
// Usage: velora_player_bench [--clip FILE] [--sizes 390x220,1280x720] [--filters Noir,...|all]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/FilterPreview.h"
#include "imaging/FilterTable.h"
#include "media/Asset.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A camera-like clip: moving test pattern, 12 Mbit/s, a key frame every second, with sound.
QString makeClip(const QString& folder) {
    QString path = folder + "/bench-1080p30.mp4";
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=1920x1080:rate=30:duration=10",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:duration=10",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "veryfast",
                          "-b:v",
                          "12M",
                          "-g",
                          "30",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-shortest",
                          path};
    std::printf("making %s ...\n", qPrintable(path));
    std::fflush(stdout);
    if (QProcess::execute("ffmpeg", arguments) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return {};
    }
    return path;
}

// Runs the event loop until `player` emits `signal`, or `limitMilliseconds` pass.
template <typename Signal>
void waitFor(Player& player, Signal signal, int limitMilliseconds) {
    QEventLoop loop;
    QObject::connect(&player, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void playThrough(const QString& clip, QSize viewSize, std::optional<imaging::FilterId> filter) {
    PlayerView view;
    view.resize(viewSize);
    view.setBackgroundColor(Qt::white);
    auto player = std::make_shared<Player>(clip);
    if (filter) {
        // As the editor does: the filter's lengths scaled from the movie's size to the picture's.
        const auto asset = media::Asset::open(clip.toStdString());
        player->setFrameHandler(velora::editor::filterPictureHandler(
            *filter, asset ? velora::editor::uprightPictureSize(*asset) : QSize()));
    }
    view.setPlayer(player);
    view.show();
    // Let the first picture arrive at the view's size before the clock starts.
    waitFor(*player, &Player::pictureChanged, 5000);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    int shownBefore = player->presentedFrameCount();
    double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player->play();
    waitFor(*player, &Player::didPlayToEndTime, 60000);
    double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    double cpu = cpuSeconds() - cpuBefore;
    const std::string_view title =
        filter ? imaging::filterEntry(*filter).title : std::string_view("(no filter)");
    std::printf(
        "%-20.*s view %4dx%-4d picture %4dx%-4d  shown %3d  dropped %3d  wall %.2f s "
        "(clip %.2f s)  cpu %.2f s  sound %s\n",
        static_cast<int>(title.size()), title.data(), viewSize.width(), viewSize.height(),
        player->currentPicture().width(), player->currentPicture().height(),
        player->presentedFrameCount() - shownBefore, player->droppedFrameCount(), wallSeconds,
        player->duration().seconds(), cpu, player->playsSound() ? "device" : "silent clock");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    QString clip;
    QStringList sizes{"390x220", "1280x720"};
    std::vector<std::optional<imaging::FilterId>> filters{std::nullopt};
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--clip") {
            clip = arguments[i + 1];
        } else if (arguments[i] == "--sizes") {
            sizes = arguments[i + 1].split(',');
        } else if (arguments[i] == "--filters") {
            for (const imaging::FilterEntry& entry : imaging::filterTable()) {
                const QString title = QString::fromLatin1(entry.title.data(), entry.title.size());
                const QString name =
                    QString::fromLatin1(entry.platformName.data(), entry.platformName.size());
                const QStringList wanted = arguments[i + 1].split(',');
                if (entry.id != imaging::FilterId::original &&
                    (wanted.contains("all") || wanted.contains(title) || wanted.contains(name))) {
                    filters.emplace_back(entry.id);
                }
            }
        }
    }
    QTemporaryDir folder;
    if (clip.isEmpty()) {
        clip = makeClip(folder.path());
        if (clip.isEmpty()) {
            return 1;
        }
    }
    for (const QString& size : sizes) {
        QStringList sides = size.split('x');
        if (sides.size() != 2) {
            continue;
        }
        for (const std::optional<imaging::FilterId>& filter : filters) {
            playThrough(clip, QSize(sides[0].toInt(), sides[1].toInt()), filter);
        }
    }
    return 0;
}
