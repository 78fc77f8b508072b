/*
 * Builds a window-modal message box on the heap, opens it without blocking, and turns the way it
 * was closed into a single yes-or-no answer.
 */
#include "platform/services/AuthorizationDialog.h"

#include "platform/services/FileNaming.h"
#include "ui/Images.h"

#include <QMessageBox>
#include <QPushButton>

namespace velora::platform {

void askForPhotoLibraryAccess(QWidget* parent, const QString& folder,
                              std::function<void(bool allowed)> answer) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIconPixmap(ui::imageNamed(QStringLiteral("AppIcon"))
                           .scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box->setWindowTitle(QStringLiteral("Velora"));
    box->setText(QStringLiteral("“Velora” would like to add videos to Photos"));
    box->setInformativeText(
        QStringLiteral("The videos you save are copied into %1. You are asked only once.")
            .arg(displayPath(folder)));
    QPushButton* deny = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    auto* allow = new QPushButton(QStringLiteral("Allow"), box);
    allow->setProperty("role", "primary");  // before the style sheet first sees the button
    box->addButton(allow, QMessageBox::AcceptRole);
    box->setDefaultButton(allow);
    box->setEscapeButton(deny);
    // The answer is true for a click on Allow alone; Escape and the close button count as a click
    // on Don't Allow, the escape button. The box frees itself by a deferred delete on close, so
    // both captured pointers are still valid here.
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer = std::move(answer)] {
        answer(box->clickedButton() == allow);
    });
    box->open();
}

}  // namespace velora::platform
