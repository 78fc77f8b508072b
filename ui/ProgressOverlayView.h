#pragma once
// The painted part of ProgressOverlay: the mask over the window, the rounded box, the spinner,
// the status line, the progress bar with its percentage and the Cancel button. Holds no state of
// the overlay's own. GUI thread only.

#include <QColor>
#include <QWidget>

#include <optional>

class QPushButton;
class QVariantAnimation;

namespace velora::ui {

class ProgressOverlayView : public QWidget {
    Q_OBJECT

  public:
    struct Look {
        QColor boxColor;
        QColor contentColor;  // spinner track, status text, bar track, Cancel button
        QColor accentColor;   // the spinner's moving part and the bar
        QColor maskColor;     // transparent for no dimming
        bool gradientMask = false;
        bool spokes = false;  // fading spokes instead of a ring
    };

    explicit ProgressOverlayView(QWidget* window);

    void setLook(const Look& look);
    void setStatus(const QString& status);
    // A bar and a percentage under the status; nothing hides them.
    void setProgress(std::optional<float> fraction);
    // Shows the Cancel button, enabled and focused, or hides it.
    void setCancellable(bool cancellable);
    // Shows or hides the view and starts or stops the spinner with it.
    void setShown(bool shown);

    QPushButton* cancelButton() const { return cancel_; }
    // The box in view coordinates, as last laid out.
    QRectF boxRect() const;

  signals:
    void escapePressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tab stays on the overlay: what it covers takes no focus.
    bool focusNextPrevChild(bool next) override;

  private:
    QRectF statusRect() const;
    void paintMask(QPainter& painter);
    void paintSpinner(QPainter& painter, const QRectF& area);
    void paintProgress(QPainter& painter, const QRectF& box);
    void placeCancelButton();

    Look look_;
    QString status_;
    std::optional<float> progress_;
    QPushButton* cancel_;
    QVariantAnimation* spin_;
    qreal angleDegrees_ = 0;
};

}  // namespace velora::ui
