/*
 * The button asks a chooser function for a path and passes it to the editor; a refusal appears in
 * a label below the button. The chooser can be supplied by the caller, with a file dialog as the
 * default. The screen paints its own background, over which Qt draws the child widgets.
 */
#include "app/StartViewController.h"

#include "editor/ClipCheck.h"
#include "ui/Images.h"
#include "ui/Theme.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velora::app {

// Blocks until the dialog closes and gives an empty string on cancel. The filter goes by file
// extension only, so the choice may still be refused when the editor is presented.
QString chooseVideoInDialog(QWidget* parent) {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Open a video"), videos,
        QStringLiteral("Videos (*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.3gp *.mts *.m2ts *.mpg "
                       "*.mpeg *.ogv *.wmv *.flv)"));
}

// Calling an empty std::function throws, so the default takes its place here and openVideoClick
// can call chooseVideo_ unchecked. The registry is kept by reference and must outlive the screen.
StartViewController::StartViewController(const ui::ScreenRegistry& screens,
                                         VideoChooser chooseVideo)
    : screens_(screens),
      chooseVideo_(chooseVideo ? std::move(chooseVideo) : VideoChooser(chooseVideoInDialog)) {}

void StartViewController::viewDidLoad() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 0, 28, 56);
    column->setSpacing(14);
    // The leading stretch takes the spare height and pushes the controls down to the bottom
    // margin.
    column->addStretch(1);
    openBtn = new QPushButton(QStringLiteral("Open a video…"), this);
    openBtn->setProperty("role", "primary");
    openBtn->setIcon(ui::imageNamed(QStringLiteral("icon_library")));
    openBtn->setIconSize(QSize(22, 22));
    openBtn->setMinimumHeight(52);
    openBtn->setCursor(Qt::PointingHandCursor);
    connect(openBtn, &QPushButton::clicked, this, [this] { openVideoClick(openBtn); });
    column->addWidget(openBtn);

    messageLbl = new QLabel(this);
    messageLbl->setWordWrap(true);
    messageLbl->setAlignment(Qt::AlignCenter);
    messageLbl->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(ui::theme::destructive.name()));
    // A hidden widget takes no room in the layout, so the gap appears only with a refusal.
    messageLbl->hide();
    column->addWidget(messageLbl);

    auto* hint =
        new QLabel(QStringLiteral("Or open one with Velora from your file manager."), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(ui::theme::secondaryText.name()));
    column->addWidget(hint);
}

// The taller picture is used from twice the width up: a 400 by 800 view gets it, 400 by 799 does
// not.
void StartViewController::paintEvent(QPaintEvent* /*event*/) {
    // The title picture covers the screen, cropped rather than stretched; the taller one for
    // tall windows.
    const QPixmap picture =
        ui::imageNamed(height() >= width() * 2 ? QStringLiteral("firstpage1284x2778")
                                               : QStringLiteral("firstpage-1242x2208"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 100 by 100 picture in a 200 by 400 view becomes 400 by 400 and starts at x = -100, losing
    // 100 on each side.
    const QSizeF shown =
        picture.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(
        QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
        picture, QRectF(picture.rect()));
}

void StartViewController::openVideoClick(QWidget* /*sender*/) {
    const QString path = chooseVideo_(this);
    // A cancelled choice leaves the screen as it was, including an earlier refusal.
    if (path.isEmpty()) {
        return;
    }
    const std::optional<QString> refusal = editor::presentEditor(*this, screens_, path, true);
    // Both lines also run on success, when they empty and hide the label, so an old refusal does
    // not linger.
    messageLbl->setText(refusal.value_or(QString()));
    messageLbl->setVisible(refusal.has_value());
}

}  // namespace velora::app
