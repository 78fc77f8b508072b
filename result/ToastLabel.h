#pragma once
// A short message in a pill that fades: a label whose whole drawing follows an alpha (0 hidden,
// 1 fully visible), so that the alpha can be animated. Lets touches through. GUI thread only.

#include <QLabel>

class QGraphicsOpacityEffect;

namespace velora::result {

class ToastLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)

  public:
    explicit ToastLabel(QWidget* parent = nullptr);

    qreal alpha() const;
    void setAlpha(qreal alpha);

  private:
    QGraphicsOpacityEffect* opacity_;
};

}  // namespace velora::result
