#pragma once
// One action of the share sheet: an icon on a rounded tile and a title, full width, highlighted
// while pressed. Fires clicked() like any button. GUI thread only.

#include <QAbstractButton>
#include <QPixmap>

namespace velora::platform {

class ShareSheetRow : public QAbstractButton {
    Q_OBJECT

  public:
    ShareSheetRow(const QPixmap& icon, const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap icon_;
};

}  // namespace velora::platform
