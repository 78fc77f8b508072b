/*
 * Shows a fixed prefix and a shortened path, keeping both whole so that each resize can shorten
 * afresh from the full path, not from the text already cut.
 */
#include "result/ElidedPathLabel.h"

#include "platform/services/FileNaming.h"

#include <QFontMetrics>

namespace velora::result {

ElidedPathLabel::ElidedPathLabel(QWidget* parent) : QLabel(parent) {
    // File names may contain characters that look like markup; plain text shows them as they are.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

void ElidedPathLabel::setPath(const QString& prefix, const QString& path) {
    prefix_ = prefix;
    path_ = path;
    setToolTip(path);
    setAccessibleName(prefix + platform::displayPath(path));
    elide();
}

QSize ElidedPathLabel::minimumSizeHint() const {
    // Any width will do: the path gives way.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedPathLabel::elide() {
    const QFontMetrics metrics(font());
    // A prefix wider than the label makes this negative, hence the clamp to zero below.
    const int room = contentsRect().width() - metrics.horizontalAdvance(prefix_);
    setText(prefix_ +
            metrics.elidedText(platform::displayPath(path_), Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace velora::result
