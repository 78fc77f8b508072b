/*
 * Adapts the platform's Player and PlayerView to the editor's preview interfaces. The factory
 * hands out a wrapper that keeps the clip's URL and forwards the playback calls to its Player.
 * Given such a wrapper, the view controller takes the Player out of it for its view, and keeps the
 * wrapper itself to return from player().
 */
#include "editor/PlayerPreview.h"

#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"

#include <QPointer>

namespace velora::editor {
namespace {

class PlayerPreviewPlayer : public PreviewPlayer {
  public:
    explicit PlayerPreviewPlayer(const QUrl& clip)
        : url_(clip), player_(std::make_shared<Player>(clip.toLocalFile())) {}

    QUrl url() const override { return url_; }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    bool isPlaying() const override { return player_->isPlaying(); }
    void setPictureHandler(PictureHandler handler) override {
        player_->setFrameHandler(std::move(handler));
    }
    media::Time currentTime() const override { return player_->currentTime(); }
    void seek(media::Time time) override { player_->seek(time); }
    const std::shared_ptr<Player>& player() const { return player_; }

  private:
    QUrl url_;
    std::shared_ptr<Player> player_;
};

class PlayerViewController : public PreviewViewController {
  public:
    PlayerViewController() : view_(new PlayerView) {}
    // A Qt parent given to the view may delete it first. The QPointer is then null and this delete
    // does nothing, so the view is not deleted twice.
    ~PlayerViewController() override { delete view_; }

    QWidget* view() override { return view_; }
    void setPlayer(std::shared_ptr<PreviewPlayer> player) override {
        // A player of another kind, or none, leaves the view with a null Player, yet player()
        // still returns what was passed in.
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

std::unique_ptr<PreviewViewController> PlayerPreviewFactory::makeViewController() {
    return std::make_unique<PlayerViewController>();
}

}  // namespace velora::editor
