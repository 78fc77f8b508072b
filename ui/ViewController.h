#pragma once
// Base of every Velora screen: a QWidget with load/appear/disappear hooks and modal presentation
// over the current context (a stack of screens inside the main window). GUI thread only.

#include <QWidget>

#include <functional>

namespace velora::ui {

class ScreenStack;

class ViewController : public QWidget {
    Q_OBJECT

  public:
    using Completion = std::function<void()>;

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // Shows `screen` over this one, which stays alive underneath (hidden once covered). Takes
    // ownership of `screen`. Order: screen's viewDidLoad (first time only), this
    // viewWillDisappear, screen's viewWillAppear, the slide-up (when animated), then `completion`.
    // Refused (returns false, `screen` deleted later, no completion) when this screen is not in a
    // stack, already presents a screen, or a transition is running.
    bool presentViewController(ViewController* screen, bool animated, Completion completion = {});

    // Closes the screen this one presents (and any above it); on a presented screen that presents
    // nothing, closes the screen itself. Order: the closing screen's viewWillDisappear, the
    // presenter's viewWillAppear, the slide-down (when animated), then `completion`, with the
    // presenter uncovered and the closed screens hidden and deleted later. Returns false (no
    // completion) when there is nothing to close or a transition is running.
    bool dismissViewController(bool animated, Completion completion = {});

    ViewController* presentingViewController() const { return presenting_; }
    ViewController* presentedViewController() const { return presented_; }

    // Runs viewDidLoad now if it has not run yet. Presenting and becoming the root do this.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded_; }
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearing() const { return appearing_; }

  protected:
    // Once, before the screen is first shown. Build the widgets here.
    virtual void viewDidLoad() {}
    // Before every appearance: first display, and each time a presented screen is dismissed.
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    // Before every disappearance: covered by a presented screen, or dismissed.
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }

  private:
    friend class ScreenStack;

    ScreenStack* stack() const;
    void beginAppearance(bool animated);
    void beginDisappearance(bool animated);

    // Kept in step from both ends; the destructor unlinks.
    ViewController* presenting_ = nullptr;
    ViewController* presented_ = nullptr;
    bool loaded_ = false;
    bool appearing_ = false;
};

}  // namespace velora::ui
