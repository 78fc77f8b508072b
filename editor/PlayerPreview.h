#pragma once
// The editor's preview on Velora's player: players are Player objects (on a clip, or on an edit
// list's composition), the view controller shows them in a PlayerView (letter-boxed, with the
// standard controls). GUI thread only.

#include <optional>

#include "editor/Preview.h"

#include <QPointer>
#include <QSize>

class Player;
class PlayerView;

namespace velora::editor {

// A player on what `list` makes of its original clip, as makeListPlayer plays it: its pictures
// fitted to `fitSize` (empty: natural size) and through the list's filters (`listFilters`, also
// set on the player) from the first picture on, so that nothing is decoded twice on the way to
// it. Nothing, with the reason in `error`, when the list cannot be played.
struct ListPlayer {
    std::shared_ptr<Player> player;
    PreviewPlayer::PictureHandler listFilters;
};
std::optional<ListPlayer> playerOnList(const editing::EditList& list, QSize fitSize,
                                       QString* error);

class PlayerPreviewFactory : public PreviewFactory {
  public:
    std::shared_ptr<PreviewPlayer> makePlayer(const QUrl& clip) override;
    // Fitted from the first picture on to the size the newest view shows its player's at.
    std::shared_ptr<PreviewPlayer> makeListPlayer(const editing::EditList& list,
                                                  QString* error) override;
    std::unique_ptr<PreviewViewController> makeViewController() override;

  private:
    QPointer<PlayerView> newestView_;
};

}  // namespace velora::editor
