#pragma once
// A preview that records what the editor asks of it: which clip each player was made on, whether
// it plays, and how the view controller was set up. Lets the editor tests check the preview
// without decoding. GUI thread only.

#include "editing/Edit.h"
#include "editor/Preview.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace velora::editor::testing {

class RecordingPlayer : public PreviewPlayer {
  public:
    explicit RecordingPlayer(QUrl url) : url_(std::move(url)) {}
    QUrl url() const override { return url_; }
    void play() override { playing_ = true; }
    void pause() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    void setPictureHandler(PictureHandler handler) override { handler_ = std::move(handler); }
    const PictureHandler& pictureHandler() const { return handler_; }
    media::Time currentTime() const override {
        return seeks.empty() ? media::kCMTimeZero : seeks.back();
    }
    void seek(media::Time time) override { seeks.push_back(time); }
    // The clip's length, or the timeline's that `list` makes of it.
    media::Time duration() const override;

    std::vector<media::Time> seeks;         // every seek asked for, oldest first
    std::optional<editing::EditList> list;  // what a list player plays; nothing for a clip's

  private:
    QUrl url_;
    bool playing_ = false;
    PictureHandler handler_;
};

class RecordingViewController : public PreviewViewController {
  public:
    RecordingViewController();
    ~RecordingViewController() override;
    QWidget* view() override { return view_; }
    void setPlayer(std::shared_ptr<PreviewPlayer> player) override { player_ = std::move(player); }
    std::shared_ptr<PreviewPlayer> player() const override { return player_; }
    void setVideoGravity(VideoGravity gravity) override { gravity_ = gravity; }
    void setShowsPlaybackControls(bool shown) override { controlsShown_ = shown; }
    void setBackgroundColor(const QColor& color) override { background_ = color; }

    std::optional<VideoGravity> gravity() const { return gravity_; }
    bool controlsShown() const { return controlsShown_; }
    QColor background() const { return background_; }

  private:
    QPointer<QWidget> view_;
    std::shared_ptr<PreviewPlayer> player_;
    std::optional<VideoGravity> gravity_;
    bool controlsShown_ = false;
    QColor background_;
};

class RecordingPreviewFactory : public PreviewFactory {
  public:
    std::shared_ptr<PreviewPlayer> makePlayer(const QUrl& clip) override {
        auto player = std::make_shared<RecordingPlayer>(clip);
        players.push_back(player);
        return player;
    }
    std::shared_ptr<PreviewPlayer> makeListPlayer(const editing::EditList& list,
                                                  QString* /*error*/) override {
        auto player = std::make_shared<RecordingPlayer>(
            QUrl::fromLocalFile(QString::fromStdString(list.source)));
        player->list = list;
        players.push_back(player);
        lists.push_back(list);
        return player;
    }
    std::unique_ptr<PreviewViewController> makeViewController() override {
        return std::make_unique<RecordingViewController>();
    }
    // Every player made, oldest first.
    std::vector<std::weak_ptr<RecordingPlayer>> players;
    // The list of every list player made, oldest first.
    std::vector<editing::EditList> lists;
};

}  // namespace velora::editor::testing
