#pragma once
// The painted part of ProgressOverlay: the mask over the window, the rounded box, the spinner and
// the status line. Holds no state of the overlay's own. GUI thread only.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace velora::ui {

class ProgressOverlayView : public QWidget {
    Q_OBJECT

  public:
    struct Look {
        QColor boxColor;
        QColor contentColor;  // spinner track and status text
        QColor accentColor;   // the spinner's moving part
        QColor maskColor;     // transparent for no dimming
        bool gradientMask = false;
        bool spokes = false;  // fading spokes instead of a ring
    };

    explicit ProgressOverlayView(QWidget* window);

    void setLook(const Look& look);
    void setStatus(const QString& status);
    // Shows or hides the view and starts or stops the spinner with it.
    void setShown(bool shown);

    // The box in view coordinates, as last laid out.
    QRectF boxRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintMask(QPainter& painter);
    void paintSpinner(QPainter& painter, const QRectF& area);

    Look look_;
    QString status_;
    QVariantAnimation* spin_;
    qreal angleDegrees_ = 0;
};

}  // namespace velora::ui
