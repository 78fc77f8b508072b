#pragma once
// What the home screen needs from the application: the screens it makes, how a new editor gets
// its clip, where clips come from, the feedback e-mail's sources, and the developer page with the
// way to open it. The application passes its own; tests pass theirs.

#include "platform/mail/FeedbackMail.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace velora::ui {
class ScreenRegistry;
class ViewController;
}  // namespace velora::ui

namespace velora::platform {
class MediaSources;
}

namespace velora::app {

// Gives the screen made from "VideoEditController" the clip to edit (its `selectedUrl`), before
// its view loads. False when the screen is not one that takes a clip.
using EditorHandOver = std::function<bool(ui::ViewController& editor, const QUrl& clip)>;

struct HomeServices {
    const ui::ScreenRegistry& screens;
    EditorHandOver handOverToEditor;
    platform::MediaSources& mediaSources;
    platform::FeedbackMailSources feedbackMail;
    // The publisher's developer page, as the setting holds it.
    QString developerPageURL;
    // Opens a web page in the browser (https only); false when it did not.
    std::function<bool(const QUrl&)> openWebPage;
};

}  // namespace velora::app
