/*
 * Links screens into a chain through presenting_ and presented_, and hands present and dismiss
 * requests to the ScreenStack that is the widget's parent. The appearance helpers use the
 * appearing_ flag to drop repeated calls, so the hooks alternate, and viewDidLoad runs ahead of
 * the first viewWillAppear.
 */
#include "ui/ViewController.h"

#include "ui/ScreenStack.h"

namespace velora::ui {

ViewController::ViewController(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);  // the theme paints every screen's background
}

ViewController::~ViewController() {
    // Screens above this one cannot outlive their presenter.
    if (ViewController* above = presented_) {
        // Cleared now because the screen above is deleted later, and its destructor would
        // otherwise follow a pointer to this freed object.
        above->presenting_ = nullptr;
        above->deleteLater();
    }
    if (ViewController* below = presenting_; below != nullptr && below->presented_ == this) {
        below->presented_ = nullptr;
    }
}

bool ViewController::presentViewController(ViewController* screen, bool animated,
                                           Completion completion) {
    ScreenStack* host = stack();
    if (host == nullptr || !host->present(this, screen, animated, std::move(completion))) {
        qWarning("presentViewController: refused");
        // A screen that already has a presenter is still linked into a chain, so it is left alone.
        if (screen != nullptr && screen != this && screen->presenting_ == nullptr) {
            screen->deleteLater();
        }
        return false;
    }
    return true;
}

bool ViewController::dismissViewController(bool animated, Completion completion) {
    ScreenStack* host = stack();
    return host != nullptr && host->dismiss(this, animated, std::move(completion));
}

void ViewController::loadViewIfNeeded() {
    if (!loaded_) {
        // Set before the hook, so a nested call from viewDidLoad cannot run it twice.
        loaded_ = true;
        viewDidLoad();
    }
}

ScreenStack* ViewController::stack() const {
    return qobject_cast<ScreenStack*>(parentWidget());
}

void ViewController::beginAppearance(bool animated) {
    if (!appearing_) {
        loadViewIfNeeded();
        appearing_ = true;
        viewWillAppear(animated);
    }
}

void ViewController::beginDisappearance(bool animated) {
    if (appearing_) {
        appearing_ = false;
        viewWillDisappear(animated);
    }
}

}  // namespace velora::ui
