/*
 * Keeps screens in a chain linked by presenting_ and presented_, starting at root_, and moves
 * between them by sliding the top one. Presenting links the new screen, starts the appearance
 * calls, slides it up and then hides the one it covers. Dismissing cuts the chain, shows the
 * uncovered screen beneath, slides the top away and then deletes what was closed.
 * transitionRunning_ is set for the length of a slide, and present and dismiss refuse to start
 * while it is set.
 */
#include "ui/ScreenStack.h"

#include "ui/Animation.h"
#include "ui/ViewController.h"

namespace velora::ui {
namespace {

// Screens slide up over their presenter and back down, as a phone's modal screens do.
const AnimationOptions presentSlide{
    .durationMs = 350, .delayMs = 0, .curve = QEasingCurve::OutCubic};
const AnimationOptions dismissSlide{
    .durationMs = 300, .delayMs = 0, .curve = QEasingCurve::InCubic};

}  // namespace

ScreenStack::ScreenStack(QWidget* parent) : QWidget(parent) {}

void ScreenStack::setRootViewController(ViewController* root) {
    if (root_ == root) {
        return;
    }
    // Goes from the top down to the old root. deleteLater leaves each screen valid until control
    // is back in the event loop, so the step to its presenter still works, and so does a call made
    // from one of these screens' own handlers.
    for (ViewController* screen = topViewController(); screen != nullptr;
         screen = screen->presentingViewController()) {
        screen->beginDisappearance(false);
        screen->hide();
        screen->deleteLater();
    }
    root_ = root;
    if (root == nullptr) {
        return;
    }
    root->setParent(this);
    root->setGeometry(rect());
    root->loadViewIfNeeded();
    // When the stack is not visible yet, showEvent starts the appearance instead.
    if (isVisible()) {
        root->beginAppearance(false);
    }
    root->show();
}

ViewController* ScreenStack::topViewController() const {
    ViewController* top = root_;
    while (top != nullptr && top->presentedViewController() != nullptr) {
        top = top->presentedViewController();
    }
    return top;
}

bool ScreenStack::present(ViewController* presenter, ViewController* screen, bool animated,
                          std::function<void()> completion) {
    // A screen can present only one other at a time: with A showing B, A is refused a C, while B
    // may present it. A refusal changes nothing and does not call completion.
    if (screen == nullptr || screen == presenter ||
        presenter->presentedViewController() != nullptr ||
        screen->presentingViewController() != nullptr || screen == root_ || transitionRunning_) {
        return false;
    }
    screen->setParent(this);
    screen->presenting_ = presenter;
    presenter->presented_ = screen;
    screen->setGeometry(rect());
    screen->loadViewIfNeeded();
    presenter->beginDisappearance(animated);
    screen->beginAppearance(animated);
    screen->show();
    screen->raise();
    screen->setFocus();

    // Without a slide, completion runs before present returns.
    if (!animated || animationsInstant()) {
        finishPresentation(presenter, screen, completion);
        return true;
    }
    transitionRunning_ = true;
    screen->move(0, height());
    // Either screen may be deleted during the slide; its QPointer is then null, which
    // finishPresentation checks before using it.
    animateProperty(screen, "pos", QPoint(0, 0), presentSlide,
                    [this, presenter = QPointer(presenter), screen = QPointer(screen), completion] {
                        // Cleared first, so that completion can already present or dismiss again.
                        transitionRunning_ = false;
                        finishPresentation(presenter, screen, completion);
                    });
    return true;
}

void ScreenStack::finishPresentation(ViewController* presenter, ViewController* screen,
                                     const std::function<void()>& completion) {
    if (screen != nullptr) {
        screen->move(0, 0);
    }
    if (presenter != nullptr && presenter->presentedViewController() == screen) {
        presenter->hide();  // covered: alive, but neither painted nor reachable by input
    }
    if (completion) {
        completion();
    }
}

bool ScreenStack::dismiss(ViewController* caller, bool animated, std::function<void()> completion) {
    // The caller closes what it presents; a presented screen that presents nothing closes itself.
    ViewController* closing = caller->presentedViewController();
    if (closing == nullptr) {
        closing = caller->presentingViewController() != nullptr ? caller : nullptr;
    }
    if (closing == nullptr || transitionRunning_) {
        return false;
    }
    ViewController* presenter = closing->presentingViewController();
    // Must be read before the links are cut below. With A, B and C in a chain and A calling,
    // closing is B, top is C and closed holds both; only C slides, since B was hidden when C
    // covered it.
    ViewController* top = topViewController();

    QList<QPointer<ViewController>> closed;
    for (ViewController* screen = closing; screen != nullptr;
         screen = screen->presentedViewController()) {
        closed.append(screen);
        screen->beginDisappearance(animated);
    }
    presenter->presented_ = nullptr;
    closing->presenting_ = nullptr;
    presenter->setGeometry(rect());
    presenter->show();
    presenter->stackUnder(top);
    presenter->beginAppearance(animated);

    if (!animated || animationsInstant() || top == nullptr) {
        finishDismissal(presenter, closed, completion);
        return true;
    }
    transitionRunning_ = true;
    animateProperty(top, "pos", QPoint(0, height()), dismissSlide,
                    [this, presenter = QPointer(presenter), closed, completion] {
                        transitionRunning_ = false;
                        finishDismissal(presenter, closed, completion);
                    });
    return true;
}

void ScreenStack::finishDismissal(ViewController* presenter,
                                  const QList<QPointer<ViewController>>& closed,
                                  const std::function<void()>& completion) {
    // A screen deleted during the slide has left a null entry here.
    for (const QPointer<ViewController>& screen : closed) {
        if (screen) {
            screen->hide();
            screen->deleteLater();
        }
    }
    if (presenter != nullptr) {
        presenter->setFocus();
    }
    if (completion) {
        completion();
    }
}

void ScreenStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool sliding = transitionRunning_;
    for (ViewController* screen = root_; screen != nullptr;
         screen = screen->presentedViewController()) {
        if (sliding) {
            screen->resize(size());  // the running slide owns the position
        } else {
            screen->setGeometry(rect());
        }
    }
}

void ScreenStack::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (ViewController* top = topViewController()) {
        top->beginAppearance(false);  // the first display of the window
    }
}

}  // namespace velora::ui
