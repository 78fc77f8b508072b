#pragma once
// Velora's one window: portrait and phone-sized by default, resizable, hosting the screen stack
// and the progress overlay that covers it. GUI thread only.

#include <QMainWindow>

namespace velora::ui {

class ProgressOverlay;
class ScreenStack;
class ViewController;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr QSize defaultSize{390, 844};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Takes ownership; see ScreenStack::setRootViewController.
    void setRootViewController(ViewController* root);
    ViewController* rootViewController() const;
    ViewController* topViewController() const;
    ScreenStack& screenStack() const { return *stack_; }
    // The overlay that covers this window; hand it to the screens that run long work.
    ProgressOverlay& progressOverlay() const { return *overlay_; }

  private:
    ScreenStack* stack_;
    ProgressOverlay* overlay_;
};

}  // namespace velora::ui
