#pragma once
// The editor's preview on Velora's player: players are Player objects (on a clip, or on an edit
// list's composition), the view controller shows them in a PlayerView (letter-boxed, with the
// standard controls). GUI thread only.

#include "editor/Preview.h"

namespace velora::editor {

class PlayerPreviewFactory : public PreviewFactory {
  public:
    std::shared_ptr<PreviewPlayer> makePlayer(const QUrl& clip) override;
    std::shared_ptr<PreviewPlayer> makeListPlayer(const editing::EditList& list,
                                                  QString* error) override;
    std::unique_ptr<PreviewViewController> makeViewController() override;
};

}  // namespace velora::editor
