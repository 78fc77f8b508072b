/*
 * Makes the editor's players and the view controller that shows them. For a list, the edits are
 * folded into one composition, a new Player gets its fit size and filters and then the
 * composition, and a wrapper presents it to the editor. The wrapper keeps the list's filters, so
 * that a handler set later runs after them and not in their place. The factory remembers the view
 * it made last, because the next list player starts at the fit size of that view's player.
 */
#include "editor/PlayerPreview.h"

#include "editing/Edit.h"
#include "editing/ListComposition.h"
#include "editing/ReversedPictures.h"
#include "editor/FilterPreview.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"

#include <QPointer>

namespace velora::editor {
namespace {

// Reversed stretches of the preview hold this much of a key-frame interval's pictures in memory
// (the rest in a spill file): a quarter of what a render may take, the preview running beside one.
// They are held at the preview's size, so at most sizes an interval fits whole.
constexpr size_t kPreviewReverseBudgetBytes = size_t{64} << 20;

// `fitSize` (upright) in the orientation of the composition's coded pictures.
media::Size codedBox(const media::Composition& composition, QSize fitSize) {
    const std::vector<const media::CompositionTrack*> videos =
        composition.tracksWithMediaType(media::MediaType::video);
    // Only the first video track's rotation counts; a composition without video is taken as
    // unturned.
    const int degrees = videos.empty() ? 0 : videos.front()->preferredTransform.rotationDegrees();
    // Adding 2 before the second remainder keeps negative angles right: -90 gives -1, then 1, so
    // turned, while 180 gives 2, then 0, so not. With a quarter turn, a 640 by 360 fit size
    // becomes 360 by 640.
    const bool turned = ((degrees / 90) % 2 + 2) % 2 == 1;
    const auto width = static_cast<double>(fitSize.width());
    const auto height = static_cast<double>(fitSize.height());
    return turned ? media::Size{height, width} : media::Size{width, height};
}

// `first`, then `second`, on each picture; either may be empty.
PreviewPlayer::PictureHandler chained(PreviewPlayer::PictureHandler first,
                                      PreviewPlayer::PictureHandler second) {
    if (!first || !second) {
        // With both empty this returns an empty function, which as a handler means none.
        return first ? first : second;
    }
    // Both work on the same reference, so `second` sees the picture as `first` left it, even if
    // `first` replaced the image.
    return [first = std::move(first), second = std::move(second)](QImage& picture) {
        first(picture);
        second(picture);
    };
}

// The list's filters in its order, each at the preview's scale of the movie's size.
PreviewPlayer::PictureHandler listFilters(const std::vector<imaging::FilterId>& filters,
                                          QSize movieSize) {
    // Starts empty, and `chained` passes over an empty side: no filters give an empty handler, and
    // filters A and B give one that runs A, then B.
    PreviewPlayer::PictureHandler handler;
    for (imaging::FilterId filter : filters) {
        handler = chained(std::move(handler), filterPictureHandler(filter, movieSize));
    }
    return handler;
}

class PlayerPreviewPlayer : public PreviewPlayer {
  public:
    explicit PlayerPreviewPlayer(const QUrl& clip)
        : url_(clip), player_(std::make_shared<Player>(clip.toLocalFile())) {}
    // On a composition already set on `player`, its pictures through `listFilters` (already its
    // frame handler) first.
    PlayerPreviewPlayer(const QUrl& clip, ListPlayer listPlayer)
        : url_(clip),
          player_(std::move(listPlayer.player)),
          listFilters_(std::move(listPlayer.listFilters)) {}

    QUrl url() const override { return url_; }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    bool isPlaying() const override { return player_->isPlaying(); }
    void setPictureHandler(PictureHandler handler) override {
        // `listFilters_` is copied, not moved, since each later handler must be chained behind it
        // again. Passing an empty handler therefore takes away only the added one and leaves the
        // list's filters running.
        player_->setFrameHandler(chained(listFilters_, std::move(handler)));
    }
    media::Time currentTime() const override { return player_->currentTime(); }
    media::Time duration() const override { return player_->duration(); }
    void seek(media::Time time) override { player_->seek(time); }
    const std::shared_ptr<Player>& player() const { return player_; }

  private:
    QUrl url_;
    std::shared_ptr<Player> player_;
    PictureHandler listFilters_;
};

class PlayerViewController : public PreviewViewController {
  public:
    PlayerViewController() : view_(new PlayerView) {}
    // A parent widget may have destroyed the view first; the QPointer is then null and the delete
    // does nothing.
    ~PlayerViewController() override { delete view_; }

    PlayerView* playerView() const { return view_; }

    QWidget* view() override { return view_; }
    void setPlayer(std::shared_ptr<PreviewPlayer> player) override {
        // The cast comes before `player` is moved from. A null player, or one of another
        // PreviewPlayer class, leaves the view without a player, though `player()` still returns
        // what was set.
        auto* shown = dynamic_cast<PlayerPreviewPlayer*>(player.get());
        view_->setPlayer(shown != nullptr ? shown->player() : nullptr);
        player_ = std::move(player);
    }
    std::shared_ptr<PreviewPlayer> player() const override { return player_; }
    // PlayerView always fits the whole picture.
    void setVideoGravity(VideoGravity /*gravity*/) override {}
    void setShowsPlaybackControls(bool shown) override { view_->setShowsPlaybackControls(shown); }
    void setBackgroundColor(const QColor& color) override { view_->setBackgroundColor(color); }

  private:
    QPointer<PlayerView> view_;
    std::shared_ptr<PreviewPlayer> player_;
};

}  // namespace

std::shared_ptr<PreviewPlayer> PlayerPreviewFactory::makePlayer(const QUrl& clip) {
    return std::make_shared<PlayerPreviewPlayer>(clip);
}

std::optional<ListPlayer> playerOnList(const editing::EditList& list, QSize fitSize,
                                       QString* error) {
    // `error` must point to a string: both failure paths below write through it.
    media::MediaError failure;
    std::optional<editing::ListComposition> folded = editing::composeList(list, &failure);
    if (!folded) {
        *error = QString::fromStdString(failure.localizedDescription);
        return std::nullopt;
    }
    ListPlayer made;
    made.listFilters =
        listFilters(folded->filters, Player::presentationSizeOf(*folded->composition));
    made.player = std::make_shared<Player>();
    // Fit size and handler have to be in place before the item is set, or the first picture could
    // be made without them.
    made.player->setPictureFitSize(fitSize);
    made.player->setFrameHandler(made.listFilters);
    // The reversed pictures are held in coded orientation, hence the turned box. Picture times go
    // along only for a smooth list; otherwise the player gets null.
    made.player->replaceCurrentItem(
        folded->composition,
        std::make_shared<editing::ReversedPictures>(kPreviewReverseBudgetBytes,
                                                    codedBox(*folded->composition, fitSize)),
        folded->smooth ? std::make_shared<const std::vector<media::Time>>(folded->pictureTimes)
                       : nullptr);
    // A list that folds can still fail to become playable, so the player's status decides as well.
    if (made.player->status() != Player::Status::readyToPlay) {
        *error = made.player->errorText();
        return std::nullopt;
    }
    return made;
}

std::shared_ptr<PreviewPlayer> PlayerPreviewFactory::makeListPlayer(const editing::EditList& list,
                                                                    QString* error) {
    // Without a view, or without a player in it, this stays a default QSize, which counts as empty
    // and so means natural size.
    const QSize fitSize =
        newestView_ && newestView_->player() ? newestView_->player()->pictureFitSize() : QSize();
    std::optional<ListPlayer> made = playerOnList(list, fitSize, error);
    if (!made) {
        return nullptr;
    }
    const QUrl original = QUrl::fromLocalFile(QString::fromStdString(list.source));
    return std::make_shared<PlayerPreviewPlayer>(original, std::move(*made));
}

std::unique_ptr<PreviewViewController> PlayerPreviewFactory::makeViewController() {
    auto controller = std::make_unique<PlayerViewController>();
    // Taken here because the returned interface has no `playerView()`. The QPointer does not keep
    // the view alive: once its controller deletes it, `makeListPlayer` falls back to natural size.
    newestView_ = controller->playerView();
    return controller;
}

}  // namespace velora::editor
