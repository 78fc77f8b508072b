/*
 * Loads a PNG resource by name through the application-wide pixmap cache; a failed load is not
 * cached and returns a null pixmap.
 */
#include "ui/Images.h"

#include <QPixmapCache>

namespace velora::ui {

QPixmap imageNamed(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".png");
    QPixmap image;
    if (!QPixmapCache::find(path, &image) && image.load(path)) {
        QPixmapCache::insert(path, image);
    }
    return image;
}

}  // namespace velora::ui
