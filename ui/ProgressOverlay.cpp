#include "ui/ProgressOverlay.h"

#include "ui/ProgressOverlayView.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velora::ui {
namespace {

// Shortcuts are listed beside the key events because Qt delivers them as events of their own;
// without them an accelerator could still trigger an action in the covered window.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

ProgressOverlay::ProgressOverlay(QWidget* window)
    : QObject(window),
      window_(window),
      view_(new ProgressOverlayView(window)),
      poll_(new QTimer(this)) {
    // This filter stays for the overlay's whole life and follows the window's size and new
    // children. The one on the application exists only while the overlay is shown.
    window->installEventFilter(this);
    poll_->setInterval(progressPollMs);
    connect(poll_, &QTimer::timeout, this, &ProgressOverlay::pollProgress);
    connect(view_->cancelButton(), &QAbstractButton::clicked, this, &ProgressOverlay::cancel);
    // Escape arrives even when there is no Cancel button; cancel() then finds no callback and does
    // nothing.
    connect(view_, &ProgressOverlayView::escapePressed, this, &ProgressOverlay::cancel);
    updateView();
}

ProgressOverlay::~ProgressOverlay() {
    if (shown_) {
        qApp->removeEventFilter(this);
    }
}

void ProgressOverlay::setDefaultStyle(Style style) {
    style_ = style;
    updateView();
}

void ProgressOverlay::setDefaultAnimationType(AnimationType type) {
    animationType_ = type;
    updateView();
}

void ProgressOverlay::setDefaultMaskType(MaskType type) {
    maskType_ = type;
    updateView();
}

void ProgressOverlay::setCustomColors(const QColor& boxColor, const QColor& contentColor) {
    customBoxColor_ = boxColor;
    customContentColor_ = contentColor;
    updateView();
}

void ProgressOverlay::setCustomMaskColor(const QColor& maskColor) {
    customMaskColor_ = maskColor;
    updateView();
}

// A call while already shown replaces the status and the work but keeps the saved focus and emits
// nothing. Shows are not counted, so one dismiss() ends them all.
void ProgressOverlay::show(const QString& status, Work work) {
    status_ = status;
    work_ = std::move(work);
    cancelling_ = false;
    view_->setStatus(status);
    view_->setCancellable(static_cast<bool>(work_.cancel));
    if (work_.progress) {
        poll_->start();
        // The first value is read inside this call, since the timer's first tick comes 100 ms
        // later.
        pollProgress();
    } else {
        poll_->stop();
        shownProgress_.reset();
        view_->setProgress(std::nullopt);
    }
    if (!shown_) {
        shown_ = true;
        // Taken before setShown() moves the focus into the overlay; afterwards it would point at
        // the overlay itself.
        focusBefore_ = QApplication::focusWidget();
        // Input for the window goes through the application before any widget sees it; the
        // filter drops it there, so neither mouse nor keyboard focus can reach what is covered.
        qApp->installEventFilter(this);
        view_->setShown(true);
        emit shownChanged(true);
    }
}

void ProgressOverlay::cancel() {
    if (!shown_ || cancelling_ || !work_.cancel) {
        return;
    }
    // Set before the callback runs, so a second click or Escape cannot ask again. The next show()
    // clears it.
    cancelling_ = true;
    status_ = QString::fromLatin1(cancellingStatus);
    view_->setStatus(status_);
    view_->cancelButton()->setEnabled(false);
    // The work may end (and dismiss) from inside its cancel; keep nothing of it to call later.
    const std::function<void()> stop = work_.cancel;
    stop();
}

QAbstractButton* ProgressOverlay::cancelButton() const {
    return view_->cancelButton();
}

std::optional<float> ProgressOverlay::workProgress() const {
    // The work goes with the overlay (dismissNow), so a hidden one has none.
    if (!work_.progress) {
        return std::nullopt;
    }
    return std::clamp(work_.progress(), 0.0f, 1.0f);
}

void ProgressOverlay::pollProgress() {
    if (!work_.progress) {
        return;
    }
    shownProgress_ = workProgress();
    view_->setProgress(shownProgress_);
}

void ProgressOverlay::dismiss() {
    if (QThread::currentThread() == thread()) {
        dismissNow();
    } else {
        // Posted to this object, so the call is dropped if the overlay is destroyed before the GUI
        // thread gets to it.
        QMetaObject::invokeMethod(this, &ProgressOverlay::dismissNow, Qt::QueuedConnection);
    }
}

void ProgressOverlay::dismissNow() {
    // Repeated dismissals end here, so shownChanged(false) follows a show just once.
    if (!shown_) {
        return;
    }
    shown_ = false;
    qApp->removeEventFilter(this);
    poll_->stop();
    // Also releases whatever the callbacks captured.
    work_ = {};
    shownProgress_.reset();
    cancelling_ = false;
    view_->setProgress(std::nullopt);
    view_->setShown(false);
    // Keys go back where they went before, not to whatever widget comes next in the chain.
    if (QWidget* before = focusBefore_.data(); before != nullptr && before->isVisible()) {
        before->setFocus(Qt::OtherFocusReason);
    }
    // Emitted last, when all state is reset, so a slot may call show() again.
    emit shownChanged(false);
}

QWidget* ProgressOverlay::view() const {
    return view_;
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (shown_ && isUserInput(event->type()) && isInputFor(watched)) {
        // Escape cancels wherever the window sends it (no widget of the overlay has the focus
        // while the window has none).
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
        }
        return true;
    }
    if (shown_ && event->type() == QEvent::ShortcutOverride && isOverlayOwn(watched)) {
        // The overlay's own keys (Escape, Space and Return on Cancel) reach it as keys: the
        // window's shortcuts for them would otherwise take them and then be dropped above.
        event->accept();
        return true;
    }
    if (QWidget* window = window_.data(); window != nullptr && watched == window) {
        if (event->type() == QEvent::Resize) {
            view_->setGeometry(window->rect());
        } else if (event->type() == QEvent::ChildAdded && shown_) {
            view_->raise();  // stays above widgets added while it is shown
        }
    }
    return false;
}

bool ProgressOverlay::isOverlayOwn(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && (widget == view_ || view_->isAncestorOf(widget));
}

bool ProgressOverlay::isInputFor(QObject* receiver) const {
    // Widgets of the window, and shortcuts owned by them; not the overlay's own Cancel button.
    for (QObject* object = receiver; object != nullptr; object = object->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            return widget->window() == window_ && !isOverlayOwn(widget);
        }
    }
    return false;
}

void ProgressOverlay::updateView() {
    // Built afresh each time, so nothing of the previous style or mask carries over.
    ProgressOverlayView::Look look;
    switch (style_) {
        case Style::Light:
            look.boxColor = QColor(248, 249, 251, 250);
            look.contentColor = QColor(28, 30, 36);
            break;
        case Style::Dark:
            look.boxColor = QColor(30, 32, 38, 245);
            look.contentColor = theme::primaryText;
            break;
        case Style::Custom:
            look.boxColor = customBoxColor_;
            look.contentColor = customContentColor_;
            break;
    }
    look.accentColor = theme::highlight;
    switch (maskType_) {
        case MaskType::None:
        case MaskType::Clear:
            look.maskColor = Qt::transparent;
            break;
        case MaskType::Black:
            look.maskColor = QColor(0, 0, 0, 128);
            break;
        case MaskType::Gradient:
            look.gradientMask = true;
            break;
        case MaskType::Custom:
            look.maskColor = customMaskColor_;
            break;
    }
    look.spokes = animationType_ == AnimationType::Native;
    view_->setLook(look);
}

}  // namespace velora::ui
