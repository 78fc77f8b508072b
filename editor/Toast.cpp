/*
 * Shows a short message over a host widget, then fades it out and hides it. Each showMessage takes
 * a new generation number, which the delayed fade and its end compare with the latest, so an older
 * message's timer cannot hide a newer one. While a message shows, the label is placed again
 * whenever the host resizes.
 */
#include "editor/Toast.h"

#include "ui/Animation.h"
#include "ui/MainQueue.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace velora::editor {

Toast::Toast(QWidget* host, int topMarginPx)
    : QLabel(host), opacity_(new QGraphicsOpacityEffect(this)), topMarginPx_(topMarginPx) {
    setProperty("role", "toast");
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(opacity_);
    hide();
    host->installEventFilter(this);
}

void Toast::showMessage(const QString& message, int visibleMs) {
    const int generation = ++generation_;
    setText(message);
    // An earlier message's fade may have left this at 0.
    opacity_->setOpacity(1.0);
    showing_ = true;
    place();
    show();
    raise();
    ui::runAfter(visibleMs, this, [this, generation] { fadeOut(generation); });
}

void Toast::fadeOut(int generation) {
    if (generation != generation_) {
        return;  // a newer message is showing
    }
    ui::animateProperty(opacity_, "opacity", 0.0, {.durationMs = 400}, [this, generation] {
        if (generation == generation_) {
            showing_ = false;
            hide();
        }
    });
}

void Toast::place() {
    QWidget* host = parentWidget();
    // A host 300 wide gives 252, with 24 free on each side; from 388 up the width stays 340.
    const int width = qMin(host->width() - 48, 340);
    setFixedWidth(width);
    const int height = heightForWidth(width);
    setGeometry((host->width() - width) / 2, topMarginPx_, width, height);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && showing_) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace velora::editor
