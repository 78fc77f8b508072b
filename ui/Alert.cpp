/*
 * Builds a one-button message box over the presenter's window, opens it without blocking and
 * returns it while it is still on screen.
 */
#include "ui/Alert.h"

namespace velora::ui {

QMessageBox* presentAlert(QWidget* presenter, const QString& title, const QString& message,
                          const QString& buttonTitle, QMessageBox::ButtonRole buttonRole) {
    auto* alert = new QMessageBox(presenter);
    // The box deletes itself once closed, so a caller that keeps the returned pointer longer needs
    // a QPointer.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::NoIcon);
    alert->setWindowTitle(title);
    // Keeps markup characters in the title literal.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    alert->setInformativeText(message);
    alert->addButton(buttonTitle, buttonRole);
    // QMessageBox's own labels (named by Qt): a bold title, and room for a sentence per line.
    alert->setStyleSheet(QStringLiteral(
        "QLabel#qt_msgbox_label { font-size: 16px; font-weight: 600; min-width: 250px; "
        "padding: 6px 4px 0 4px; }"
        "QLabel#qt_msgbox_informativelabel { min-width: 250px; padding: 0 4px 8px 4px; }"
        "QPushButton { min-width: 96px; }"));
    alert->open();
    return alert;
}

}  // namespace velora::ui
