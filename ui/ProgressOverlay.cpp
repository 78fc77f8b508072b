#include "ui/ProgressOverlay.h"

#include "ui/ProgressOverlayView.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace velora::ui {
namespace {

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
            return true;
        default:
            return false;
    }
}

}  // namespace

ProgressOverlay::ProgressOverlay(QWidget* window)
    : QObject(window), window_(window), view_(new ProgressOverlayView(window)) {
    window->installEventFilter(this);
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

void ProgressOverlay::show(const QString& status) {
    status_ = status;
    view_->setStatus(status);
    if (!shown_) {
        shown_ = true;
        // Input for the window goes through the application before any widget sees it; the
        // filter drops it there, so neither mouse nor keyboard focus can reach what is covered.
        qApp->installEventFilter(this);
        view_->setShown(true);
    }
}

void ProgressOverlay::dismiss() {
    if (QThread::currentThread() == thread()) {
        dismissNow();
    } else {
        QMetaObject::invokeMethod(this, &ProgressOverlay::dismissNow, Qt::QueuedConnection);
    }
}

void ProgressOverlay::dismissNow() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    qApp->removeEventFilter(this);
    view_->setShown(false);
}

QWidget* ProgressOverlay::view() const {
    return view_;
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (shown_ && isUserInput(event->type()) && isInputFor(watched)) {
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

bool ProgressOverlay::isInputFor(QObject* receiver) const {
    // Widgets of the window, and shortcuts owned by them.
    for (QObject* object = receiver; object != nullptr; object = object->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            return widget->window() == window_;
        }
    }
    return false;
}

void ProgressOverlay::updateView() {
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
