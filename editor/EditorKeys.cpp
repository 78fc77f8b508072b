#include "editor/EditorKeys.h"

#include "editor/VideoEditController.h"
#include "editor/curve/CurveTool.h"
#include "media/Asset.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace velora::editor {
namespace {

// Seeks land on a picture exactly at microseconds.
constexpr int32_t seekTimeScale = 1'000'000;

// The defaults stand when the clip cannot be opened or gives no frame rate: 30 pictures a second
// and a length of 0.
struct Movie {
    double frameSeconds = 1.0 / 30.0;
    double durationSeconds = 0;
};

// What `player` plays: its length (a list's timeline's), and the picture rate of its clip (a
// list player's url() is the original), which steps keep.
Movie movieOf(const PreviewPlayer& player) {
    Movie movie;
    movie.durationSeconds = player.duration().seconds();
    if (auto asset = media::Asset::open(player.url().toLocalFile().toStdString())) {
        const auto pictures = asset->tracksWithMediaType(media::MediaType::video);
        if (!pictures.empty() && pictures.front().nominalFrameRate > 0) {
            movie.frameSeconds = 1.0 / pictures.front().nominalFrameRate;
        }
    }
    return movie;
}

}  // namespace

EditorKeys::EditorKeys(VideoEditController& editor) : QObject(&editor), editor_(editor) {
    auto bind = [&editor](const QKeySequence& keys, auto action) {
        // The editor is the shortcut's parent, so the two are deleted together.
        auto* shortcut = new QShortcut(keys, &editor);
        shortcut->setContext(Qt::WindowShortcut);  // only while the editor is on show
        connect(shortcut, &QShortcut::activated, &editor, action);
    };
    bind(QKeySequence(Qt::Key_Space), [this] { playOrPause(); });
    bind(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    bind(QKeySequence(Qt::Key_Right), [this] { step(1); });
    bind(QKeySequence(Qt::Key_Home), [this] { jumpToStart(); });
    bind(QKeySequence(Qt::Key_End), [this] { jumpToEnd(); });
    bind(QKeySequence(Qt::Key_Escape), [this] { escape(); });
    bind(QKeySequence::Save, [this] { save(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { editor_.undoEdit(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { editor_.redoEdit(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { editor_.redoEdit(); });
}

// Falls back to the preview while the trim panel has no player yet. The result can be null, so
// callers test it.
std::shared_ptr<PreviewPlayer> EditorKeys::shownPlayer() const {
    if (editor_.openPanel() == Panel::trim && editor_.playerTrim) {
        return editor_.playerTrim;
    }
    return editor_.vcPlayer->player();
}

void EditorKeys::playOrPause() {
    if (const std::shared_ptr<PreviewPlayer> player = shownPlayer()) {
        if (player->isPlaying()) {
            player->pause();
        } else {
            player->play();
        }
    }
}

void EditorKeys::step(int pictures) {
    const std::shared_ptr<PreviewPlayer> player = shownPlayer();
    if (!player || player->isPlaying()) {
        return;
    }
    const Movie movie = movieOf(*player);
    // Counted in pictures and aimed at the middle of the one wanted: a time on a picture's very
    // start, rounded to microseconds, can fall just short of it and show the one before (the
    // first step after Home stayed on the first picture).
    const double lastPicture =
        std::max(0.0, std::ceil(movie.durationSeconds / movie.frameSeconds - 1e-6) - 1);
    const double shown = std::floor(player->currentTime().seconds() / movie.frameSeconds + 1e-6);
    const double wanted = std::clamp(shown + pictures, 0.0, lastPicture);
    player->seek(media::Time::fromSeconds((wanted + 0.5) * movie.frameSeconds, seekTimeScale));
}

void EditorKeys::jumpToStart() {
    if (const std::shared_ptr<PreviewPlayer> player = shownPlayer()) {
        player->seek(media::Time::fromSeconds(0, seekTimeScale));
    }
}

void EditorKeys::jumpToEnd() {
    if (const std::shared_ptr<PreviewPlayer> player = shownPlayer()) {
        const Movie movie = movieOf(*player);
        player->pause();
        player->seek(media::Time::fromSeconds(
            std::max(0.0, movie.durationSeconds - movie.frameSeconds), seekTimeScale));
    }
}

// Closes one layer per press, topmost first: curve view, open panel, music choices, then the
// editor itself.
void EditorKeys::escape() {
    // The curve view lies over the speed panel: it closes first, as its discard does.
    if (auto* curveTool = editor_.findChild<curve::CurveTool*>();
        curveTool && curveTool->isOpen()) {
        curveTool->discard();
        return;
    }
    switch (editor_.openPanel()) {
        case Panel::speed:
            editor_.spdCancel(nullptr);
            return;
        case Panel::trim:
            editor_.trimViewCancel(nullptr);
            return;
        case Panel::filter:
            editor_.closePanelWithoutApplying();
            return;
        case Panel::none:
            break;
    }
    if (editor_.musicToolView && editor_.musicToolView->isVisible()) {
        editor_.musicToolView->hide();
        return;
    }
    editor_.backBtn(nullptr);
}

void EditorKeys::save() {
    // The key follows the button: while Save is hidden, Ctrl+S does nothing.
    if (editor_.saveBtn && editor_.saveBtn->isVisible()) {
        editor_.save(editor_.saveBtn);
    }
}

}  // namespace velora::editor
