#include "platform/services/AuthorizationDialog.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace velora::platform {

void askForPhotoLibraryAccess(QWidget* parent, const QString& folder,
                              std::function<void(bool allowed)> answer) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Velora"));
    box->setText(QStringLiteral("“Velora” would like to add videos to Photos"));
    box->setInformativeText(
        QStringLiteral("The videos you save are copied into %1. You are asked only once.")
            .arg(QDir::toNativeSeparators(folder)));
    QPushButton* deny = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    box->setDefaultButton(allow);
    box->setEscapeButton(deny);
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer = std::move(answer)] {
        answer(box->clickedButton() == allow);
    });
    box->open();
}

}  // namespace velora::platform
