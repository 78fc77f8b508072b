#pragma once
// The editor's preview on Velora's player: players are Player objects, the view controller shows
// them in a PlayerView (letter-boxed, with the standard controls). GUI thread only.

#include "editor/Preview.h"

namespace velora::editor {

class PlayerPreviewFactory : public PreviewFactory {
  public:
    std::shared_ptr<PreviewPlayer> makePlayer(const QUrl& clip) override;
    std::unique_ptr<PreviewViewController> makeViewController() override;
};

}  // namespace velora::editor
