#pragma once
// The question Velora asks once before it first saves into the photo library. GUI thread only.

#include <QString>

#include <functional>

class QWidget;

namespace velora::platform {

// Shows a window-modal question over `parent` ("Allow" / "Don't Allow") and returns at once;
// `answer` gets true for "Allow" when the user has chosen. Closing the dialog counts as "Don't
// Allow", as a question the user turned away from.
void askForPhotoLibraryAccess(QWidget* parent, const QString& folder,
                              std::function<void(bool allowed)> answer);

}  // namespace velora::platform
