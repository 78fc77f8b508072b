#pragma once
// The widget inside the main window that holds the screens: a root screen and the chain of screens
// presented over it, each filling the stack, the top one visible. Runs the present/dismiss
// transitions for ViewController. GUI thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velora::ui {

class ViewController;

class ScreenStack : public QWidget {
    Q_OBJECT

  public:
    explicit ScreenStack(QWidget* parent = nullptr);

    // Replaces the whole chain with `root` (taking ownership); the old screens get
    // viewWillDisappear and are deleted later. `root` loads now and appears when the stack is
    // shown.
    void setRootViewController(ViewController* root);
    ViewController* rootViewController() const { return root_; }
    // The screen on top: the root, or the last one presented over it.
    ViewController* topViewController() const;
    bool isTransitionRunning() const { return transitionRunning_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    friend class ViewController;

    // See ViewController::presentViewController / dismissViewController.
    bool present(ViewController* presenter, ViewController* screen, bool animated,
                 std::function<void()> completion);
    bool dismiss(ViewController* caller, bool animated, std::function<void()> completion);
    void finishPresentation(ViewController* presenter, ViewController* screen,
                            const std::function<void()>& completion);
    void finishDismissal(ViewController* presenter, const QList<QPointer<ViewController>>& closed,
                         const std::function<void()>& completion);

    QPointer<ViewController> root_;
    bool transitionRunning_ = false;
};

}  // namespace velora::ui
