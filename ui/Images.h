#pragma once
// Application images by name, from the Qt resources the executable links (":/images/NAME.png").
// GUI thread only.

#include <QPixmap>
#include <QString>

namespace velora::ui {

// The named image, or a null pixmap when the application has no image of that name.
QPixmap imageNamed(const QString& name);

}  // namespace velora::ui
