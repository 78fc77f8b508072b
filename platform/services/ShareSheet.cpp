/*
 * Shows a card that slides up over a dimmed host widget and offers actions on one movie file. The
 * constructor builds everything hidden, present() brings it in, and a row click goes to perform(),
 * which runs the action through the supplied services. Every way out, whether success, failure or
 * cancel, goes through finish(), which slides the card away, reports one outcome to the handler
 * and schedules the sheet's deletion. The finishing_ flag makes the first outcome win. Saving a
 * copy is the one action that finishes later, after a background copy.
 */
#include "platform/services/ShareSheet.h"

#include "platform/services/AtomicFileCopy.h"
#include "platform/services/Background.h"
#include "platform/services/FileNaming.h"
#include "platform/services/MovieFacts.h"
#include "platform/services/ShareSheetRow.h"
#include "platform/services/UrlOpener.h"
#include "ui/Animation.h"
#include "ui/BottomConstraint.h"
#include "ui/Images.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velora::platform {
namespace {

constexpr int slideMs = 280;
// Opacity of the black backdrop at full dimming; setDimming scales it, so halfway through a linear
// fade, at 0.5, it is 0.275.
constexpr qreal backdropAlpha = 0.55;

// Shared by the backdrop fade and the card's movement, in both directions, so that the two stay in
// step.
ui::AnimationOptions slide() {
    return {slideMs, 0, QEasingCurve::OutCubic};
}

// Returns an empty string when the user cancels, which saveCopy() takes as a reason to keep the
// sheet open. The dialog itself asks before an existing file is overwritten.
QString chooseWithDialog(QWidget* parent, const QString& suggestedPath) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save a Copy"), suggestedPath,
                                        QStringLiteral("Videos (*.mp4 *.m4v *.mov)"));
}

// The clip's picture as the header shows it: the play mark on an accent tile.
QLabel* movieTile(QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ui::imageNamed(QStringLiteral("icon_play"))
                        .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                       "stop:0 %1, stop:1 %2); border-radius: 14px;")
                            .arg(ui::theme::highlight.name(), QColor(76, 92, 232).name()));
    return tile;
}

}  // namespace

QString ShareSheet::titleOf(Activity activity) {
    switch (activity) {
        case Activity::ShowInFolder:
            return QStringLiteral("Show in Folder");
        case Activity::SaveCopy:
            return QStringLiteral("Save a Copy…");
        case Activity::CopyPath:
            return QStringLiteral("Copy Path");
        case Activity::OpenInPlayer:
            return QStringLiteral("Open in Video Player");
        case Activity::SendByMail:
            return QStringLiteral("Send by E-mail");
    }
    return {};
}

// The host must not be null, as its geometry is read here. A URL that is not a local file leaves
// moviePath_ empty.
ShareSheet::ShareSheet(const QUrl& item, ShareServices services, QWidget* host)
    : QWidget(host), moviePath_(item.toLocalFile()), services_(std::move(services)) {
    if (!services_.chooseSaveLocation) {
        services_.chooseSaveLocation = chooseWithDialog;
    }
    setObjectName(QStringLiteral("shareSheet"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    // The sheet is not in the host's layout, so it watches the host's resize events to keep
    // covering it; see eventFilter().
    host->installEventFilter(this);
    // buildCard() reads moviePath_ and services_.opener, so both must be set by now.
    card_ = buildCard();
    // The height is fixed before the constraint is made because it doubles as the hidden offset:
    // the card starts at its full height, present() brings the offset to 0 and finish() returns it
    // to the height.
    card_->setFixedHeight(card_->sizeHint().height());
    cardBottom_ = new ui::BottomConstraint(card_, card_->height());
    hide();
}

QWidget* ShareSheet::buildCard() {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("shareCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The #shareCard selector confines the background and the rounded corners to the card; without
    // it the rule would also apply to the child widgets.
    card->setStyleSheet(QStringLiteral("#shareCard { background: %1; border-top-left-radius: 22px; "
                                       "border-top-right-radius: 22px; }")
                            .arg(ui::theme::surface.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 18);
    column->setSpacing(0);

    auto* grabber = new QWidget(card);
    grabber->setFixedSize(38, 5);
    grabber->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(ui::theme::separator.name()));
    column->addWidget(grabber, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 0, 18, 0);
    header->setSpacing(14);
    header->addWidget(movieTile(card));
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Share your video"), card);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    // The movie is probed right here, on the GUI thread, while the sheet is being built.
    auto* facts = new QLabel(describeMovie(moviePath_), card);
    facts->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(ui::theme::secondaryText.name()));
    words->addWidget(title);
    words->addWidget(facts);
    header->addLayout(words, 1);
    column->addLayout(header);
    column->addSpacing(14);

    auto* line = new QWidget(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ui::theme::separator.name()));
    column->addWidget(line);
    column->addSpacing(6);

    addRow(card, Activity::ShowInFolder, QStringLiteral("icon_folder"));
    addRow(card, Activity::SaveCopy, QStringLiteral("icon_save"));
    addRow(card, Activity::CopyPath, QStringLiteral("icon_copy"));
    addRow(card, Activity::OpenInPlayer, QStringLiteral("icon_play"));
    // Decided once, when the card is built. Without the row, perform() also ignores a request to
    // send by mail, since it checks rows_.
    if (services_.opener->canSendMail()) {
        addRow(card, Activity::SendByMail, QStringLiteral("icon_mail"));
    }

    column->addSpacing(10);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), card);
    cancelButton->setObjectName(QStringLiteral("shareCancel"));
    connect(cancelButton, &QPushButton::clicked, this, &ShareSheet::cancel);
    auto* cancelRow = new QHBoxLayout;
    cancelRow->setContentsMargins(18, 0, 18, 0);
    cancelRow->addWidget(cancelButton);
    column->addLayout(cancelRow);
    return card;
}

// The card must already have its layout. Rows appear in the order of the calls, and rows_ keeps
// them by activity so that they can later be disabled, renamed or checked for.
void ShareSheet::addRow(QWidget* card, Activity activity, const QString& icon) {
    auto* row = new ShareSheetRow(ui::imageNamed(icon), titleOf(activity), card);
    card->layout()->addWidget(row);
    rows_.insert(activity, row);
    connect(row, &ShareSheetRow::clicked, this, [this, activity] { perform(activity); });
}

// The geometry is taken afresh because the host may have changed since construction. Focus is
// needed for Escape to reach keyPressEvent(). Without animation the same end values, dimming 1 and
// offset 0, are set directly.
void ShareSheet::present(bool animated) {
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    if (!animated) {
        setDimming(1);
        cardBottom_->setConstant(0);
        return;
    }
    ui::animateProperty(this, "dimming", 1.0, slide());
    cardBottom_->animateConstant(0, slide());
}

// Reports a default Outcome, which names no message or success of its own. It works during a
// background copy too.
void ShareSheet::cancel() {
    finish({});
}

// Runs one action and passes its result to finish(), except for SaveCopy, which finishes by itself
// later or not at all if the user backs out. Requests are ignored once the sheet is closing or
// when the activity has no row.
void ShareSheet::perform(Activity activity) {
    if (finishing_ || !rows_.contains(activity)) {
        return;
    }
    const UrlOpener& opener = *services_.opener;
    switch (activity) {
        case Activity::ShowInFolder: {
            const bool shown = opener.showInFolder(moviePath_);
            finish({activity, shown,
                    shown ? QStringLiteral("The video is shown in its folder.")
                          : QStringLiteral("No file manager could show the video.")});
            return;
        }
        case Activity::SaveCopy:
            saveCopy();
            return;
        case Activity::CopyPath:
            QGuiApplication::clipboard()->setText(moviePath_);
            finish({activity, true, QStringLiteral("The video's path is on the clipboard.")});
            return;
        case Activity::OpenInPlayer: {
            const bool opened = opener.openFile(moviePath_);
            finish({activity, opened,
                    opened ? QStringLiteral("The video opens in your video player.")
                           : QStringLiteral("No video player could open the video.")});
            return;
        }
        case Activity::SendByMail: {
            // A mailto: link cannot carry a file, so the path goes on the clipboard, ready for
            // the mail client's "Attach" dialog.
            const bool composed =
                opener.composeMail({{},
                                    QStringLiteral("A video made with Velora"),
                                    QStringLiteral("Here is a video I made with Velora.")});
            // The clipboard is replaced only after a mail window was opened, so a failed attempt
            // leaves the user's clipboard content alone.
            if (composed) {
                QGuiApplication::clipboard()->setText(moviePath_);
            }
            finish({activity, composed,
                    composed ? QStringLiteral("Attach the video to your mail: its path is on the "
                                              "clipboard.")
                             : QStringLiteral("No mail app could be opened.")});
            return;
        }
    }
}

// Asks for a destination, then copies in the background while the sheet stays up. Backing out of
// the dialog changes nothing, so another row can still be chosen.
void ShareSheet::saveCopy() {
    const QString suggested = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                              QLatin1Char('/') + newMovieFileName(moviePath_);
    QString chosen = services_.chooseSaveLocation(window(), suggested);
    if (chosen.isEmpty()) {
        return;  // the user closed the dialog: the sheet stays
    }
    // A name typed without an extension gets the movie's; the dialog's overwrite question did
    // not cover that name, so it never replaces anything.
    ExistingFile existing = ExistingFile::Replace;
    // Typing "holiday" for a movie ending in ".MP4" gives "holiday.mp4" with KeepBoth, so an
    // existing file of that name leads to "holiday (2).mp4". A name typed as "holiday.mov" is used
    // unchanged and may replace the file the dialog asked about.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        chosen += QLatin1Char('.') + QFileInfo(moviePath_).suffix().toLower();
        existing = ExistingFile::KeepBoth;
    }
    // Disabled rows prevent a second action during the copy, while the Cancel button stays usable.
    // Cancelling closes the sheet but does not stop the copy, whose later result is then ignored
    // by finish() or dropped with the sheet.
    for (ShareSheetRow* row : std::as_const(rows_)) {
        row->setEnabled(false);
    }
    rows_.value(Activity::SaveCopy)->setText(QStringLiteral("Saving a Copy…"));
    // The worker gets a copy of the path, so it never reads a member of a widget that may be gone
    // by then.
    const QString source = moviePath_;
    // Capturing this in the completion is sound because runInBackground skips it when the sheet,
    // passed as context, has been destroyed.
    runInBackground<CopyResult>(
        this, [source, chosen, existing] { return copyFileAtomically(source, chosen, existing); },
        [this](const CopyResult& copy) {
            finish({Activity::SaveCopy, copy.ok(),
                    copy.ok() ? QStringLiteral("Copy saved as “%1”.").arg(displayPath(copy.path))
                              : copy.error->localizedDescription});
        });
}

// The first call decides the outcome and later ones return at once, for example when a copy
// completes while a cancelled sheet is still sliding out. The rows are disabled so that the
// closing card takes no more clicks.
void ShareSheet::finish(Outcome outcome) {
    if (finishing_) {
        return;
    }
    finishing_ = true;
    for (ShareSheetRow* row : std::as_const(rows_)) {
        row->setEnabled(false);
    }
    QPointer<ShareSheet> self(this);
    // Meant for the end of the slide, when the sheet may already have been destroyed along with
    // its host, hence the guarded pointer.
    auto closed = [self, outcome = std::move(outcome)] {
        if (!self) {
            return;
        }
        self->hide();
        // Taking the handler out of the member before the call ensures that it runs at most once.
        if (auto handler = std::exchange(self->handler_, nullptr)) {
            handler(outcome);
        }
        // Deferred, because this code runs inside a callback of an animation that works on the
        // sheet's own card.
        self->deleteLater();
    };
    ui::animateProperty(this, "dimming", 0.0, slide());
    cardBottom_->animateConstant(card_->height(), slide(), closed);
}

// Called for each animation step as well as directly by present(); the update() is what makes the
// new value visible.
void ShareSheet::setDimming(qreal dimming) {
    dimming_ = dimming;
    update();
}

void ShareSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     QColor::fromRgbF(0, 0, 0, static_cast<float>(backdropAlpha * dimming_)));
}

void ShareSheet::mousePressEvent(QMouseEvent* event) {
    // A tap on the dimmed screen above the card closes the sheet; taps on the card between its
    // rows reach here too and do nothing.
    event->accept();
    // The card is a direct child, so its geometry and the event position share the sheet's
    // coordinates.
    if (!card_->geometry().contains(event->position().toPoint())) {
        cancel();
    }
}

void ShareSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ShareSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is observed, not consumed: the base class's result is returned so that the host
    // still handles its own event.
    return QWidget::eventFilter(watched, event);
}

}  // namespace velora::platform
