#pragma once
// The share sheet: a card that slides up over a screen, dimming it, with what can be done with a
// movie file on this desktop: show it in its folder, save a copy elsewhere, copy its path, open it
// in the video player, send it by e-mail (when there is a mail client). Every action goes through
// the services given, so tests can watch them. GUI thread only.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace velora::ui {
class BottomConstraint;
}

namespace velora::platform {

class ShareSheetRow;
class UrlOpener;

// What the share sheet's actions use. The opener must outlive the sheet.
struct ShareServices {
    // Asks where to save a copy, suggesting `suggestedPath`; empty when the user cancels.
    using SaveLocationChooser =
        std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    const UrlOpener* opener = nullptr;
    SaveLocationChooser chooseSaveLocation;  // empty: a save-file dialog
};

class ShareSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal dimming READ dimming WRITE setDimming)

  public:
    enum class Activity { ShowInFolder, SaveCopy, CopyPath, OpenInPlayer, SendByMail };

    // How the sheet ended: no activity when the user cancelled; `message` tells the user what
    // happened (empty on cancel).
    struct Outcome {
        std::optional<Activity> activity;
        bool completed = false;
        QString message;
    };
    using CompletionHandler = std::function<void(const Outcome&)>;

    // A sheet for the movie at the file URL `item`, covering `host` (hidden until presented).
    ShareSheet(const QUrl& item, ShareServices services, QWidget* host);

    // Runs once, when the sheet has closed after an activity or a cancel.
    void setCompletionWithItemsHandler(CompletionHandler handler) { handler_ = std::move(handler); }

    // Covers the host and slides the card up.
    void present(bool animated);
    // Cancels: slides the card down, reports the cancel, and deletes the sheet later.
    void cancel();

    // The activities offered, in the order shown.
    QList<Activity> activities() const { return rows_.keys(); }
    // The row of `activity`; nullptr when it is not offered.
    ShareSheetRow* row(Activity activity) const { return rows_.value(activity); }
    // Does what the row of `activity` does.
    void perform(Activity activity);

    qreal dimming() const { return dimming_; }
    void setDimming(qreal dimming);

    static QString titleOf(Activity activity);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildCard();
    void addRow(QWidget* card, Activity activity, const QString& icon);
    void saveCopy();
    void finish(Outcome outcome);

    QString moviePath_;
    ShareServices services_;
    QWidget* card_ = nullptr;
    ui::BottomConstraint* cardBottom_ = nullptr;
    QMap<Activity, ShareSheetRow*> rows_;
    qreal dimming_ = 0;
    bool finishing_ = false;
    CompletionHandler handler_;
};

}  // namespace velora::platform
