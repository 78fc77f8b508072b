#pragma once
// A small alert over a screen, in the phone's manner: a bold title, a message below it and one
// button that only closes it. Window-modal, shown at once, deleted when closed. GUI thread only.

#include <QMessageBox>
#include <QString>

namespace velora::ui {

// Opens the alert over `presenter`'s window and returns it (a child of `presenter`). The title
// is both the window's title and the alert's first line.
QMessageBox* presentAlert(QWidget* presenter, const QString& title, const QString& message,
                          const QString& buttonTitle, QMessageBox::ButtonRole buttonRole);

}  // namespace velora::ui
