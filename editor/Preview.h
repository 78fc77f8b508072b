#pragma once
// The editor's preview as the editor sees it: a player on one clip (`player`) and the view
// controller that shows a player letter-boxed with the standard controls (`vcPlayer`). The
// application makes both on its player widget; tests may make their own. GUI thread only.

#include "media/Time.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace velora::editing {
struct EditList;
}

namespace velora::editor {

// Plays one clip once, from its start; stops at its end.
class PreviewPlayer {
  public:
    virtual ~PreviewPlayer() = default;
    virtual QUrl url() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;

    // Changes each picture before it is shown: an RGBA8888 image, upright, at the size the
    // preview decodes for its view; in place, or replaced by an image of any format. Runs on the
    // player's decoding thread, so it must not touch GUI-thread state. A paused player shows its
    // current picture through a new handler at once; an empty function removes it.
    using PictureHandler = std::function<void(QImage& picture)>;
    virtual void setPictureHandler(PictureHandler handler) = 0;
    // Where playback stands (zero before anything has played).
    virtual media::Time currentTime() const = 0;
    // How long it plays: the clip's length, or for a list the edited timeline's.
    virtual media::Time duration() const = 0;
    // Shows the picture at `time` exactly: zero tolerance before and after.
    virtual void seek(media::Time time) = 0;
};

// How the picture fills the view. The preview only ever fits the whole picture (letter-boxed).
enum class VideoGravity { resizeAspect };

// Shows a player in a view of its own. The view belongs to the view controller, which deletes it;
// the screen only places it (as a child of its player view) or takes it out again.
class PreviewViewController {
  public:
    virtual ~PreviewViewController() = default;
    virtual QWidget* view() = 0;
    virtual void setPlayer(std::shared_ptr<PreviewPlayer> player) = 0;
    virtual std::shared_ptr<PreviewPlayer> player() const = 0;
    virtual void setVideoGravity(VideoGravity gravity) = 0;
    virtual void setShowsPlaybackControls(bool shown) = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
};

// Makes players and view controllers.
class PreviewFactory {
  public:
    virtual ~PreviewFactory() = default;
    // A new player on `clip`, paused at its start.
    virtual std::shared_ptr<PreviewPlayer> makePlayer(const QUrl& clip) = 0;
    // A new player on what `list` makes of its original clip, played from the original as its
    // render shows it (the list folded into the render's own composition: retimed, trimmed and
    // reversed, its filters at the preview's scale, its music in place of the sound), paused at
    // its start; its url() is the original's. Nothing, with the reason in `error`, when the list
    // cannot be played.
    virtual std::shared_ptr<PreviewPlayer> makeListPlayer(const editing::EditList& list,
                                                          QString* error) = 0;
    virtual std::unique_ptr<PreviewViewController> makeViewController() = 0;
};

}  // namespace velora::editor
