/*
 * Assembles the window from a screen stack, which fills it as central widget, and an overlay
 * attached to the same window, then forwards root and top screen calls to the stack. Both are
 * children of the window and are deleted with it.
 */
#include "ui/MainWindow.h"

#include "ui/Images.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScreenStack.h"
#include "ui/ViewController.h"

namespace velora::ui {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), stack_(new ScreenStack(this)), overlay_(new ProgressOverlay(this)) {
    setWindowTitle(QStringLiteral("Velora"));
    // A missing image leaves the default window icon in place.
    if (const QPixmap icon = imageNamed(QStringLiteral("AppIcon")); !icon.isNull()) {
        setWindowIcon(icon);
    }
    setCentralWidget(stack_);
    setMinimumSize(320, 480);
    resize(defaultSize);
}

MainWindow::~MainWindow() = default;

void MainWindow::setRootViewController(ViewController* root) {
    stack_->setRootViewController(root);
}

ViewController* MainWindow::rootViewController() const {
    return stack_->rootViewController();
}

ViewController* MainWindow::topViewController() const {
    return stack_->topViewController();
}

}  // namespace velora::ui
