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
constexpr size_t kPreviewReverseBudgetBytes = size_t{64} << 20;

// `first`, then `second`, on each picture; either may be empty.
PreviewPlayer::PictureHandler chained(PreviewPlayer::PictureHandler first,
                                      PreviewPlayer::PictureHandler second) {
    if (!first || !second) {
        return first ? first : second;
    }
    return [first = std::move(first), second = std::move(second)](QImage& picture) {
        first(picture);
        second(picture);
    };
}

// The list's filters in its order, each at the preview's scale of the movie's size.
PreviewPlayer::PictureHandler listFilters(const std::vector<imaging::FilterId>& filters,
                                          QSize movieSize) {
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
    // On a composition already set on `player`, its pictures through `listFilters` first.
    PlayerPreviewPlayer(const QUrl& clip, std::shared_ptr<Player> player,
                        PictureHandler listFilters)
        : url_(clip), player_(std::move(player)), listFilters_(std::move(listFilters)) {
        player_->setFrameHandler(listFilters_);
    }

    QUrl url() const override { return url_; }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    bool isPlaying() const override { return player_->isPlaying(); }
    void setPictureHandler(PictureHandler handler) override {
        player_->setFrameHandler(chained(listFilters_, std::move(handler)));
    }
    media::Time currentTime() const override { return player_->currentTime(); }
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
    ~PlayerViewController() override { delete view_; }

    QWidget* view() override { return view_; }
    void setPlayer(std::shared_ptr<PreviewPlayer> player) override {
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

std::shared_ptr<PreviewPlayer> PlayerPreviewFactory::makeListPlayer(const editing::EditList& list,
                                                                    QString* error) {
    media::MediaError failure;
    std::optional<editing::ListComposition> folded = editing::composeList(list, &failure);
    if (!folded) {
        *error = QString::fromStdString(failure.localizedDescription);
        return nullptr;
    }
    auto player = std::make_shared<Player>();
    player->replaceCurrentItem(
        folded->composition,
        std::make_shared<editing::ReversedPictures>(kPreviewReverseBudgetBytes),
        folded->smooth ? std::make_shared<const std::vector<media::Time>>(folded->pictureTimes)
                       : nullptr);
    if (player->status() != Player::Status::readyToPlay) {
        *error = player->errorText();
        return nullptr;
    }
    const QUrl original = QUrl::fromLocalFile(QString::fromStdString(list.source));
    return std::make_shared<PlayerPreviewPlayer>(
        original, player, listFilters(folded->filters, player->presentationSize()));
}

std::unique_ptr<PreviewViewController> PlayerPreviewFactory::makeViewController() {
    return std::make_unique<PlayerViewController>();
}

}  // namespace velora::editor
