#pragma once
// What the home screen needs from the application: the screens it makes (the editor among
// them), where clips come from, the feedback e-mail's sources, the settings (the developer page)
// and the way out to the browser. The application passes its own; tests pass theirs.

#include "platform/mail/FeedbackMail.h"

namespace velora::ui {
class ScreenRegistry;
}

namespace velora::platform {
class MediaSources;
class Settings;
class UrlOpener;
}  // namespace velora::platform

namespace velora::app {

struct HomeServices {
    const ui::ScreenRegistry& screens;
    platform::MediaSources& mediaSources;
    platform::FeedbackMailSources feedbackMail;
    const platform::Settings& settings;
    const platform::UrlOpener& opener;
};

}  // namespace velora::app
