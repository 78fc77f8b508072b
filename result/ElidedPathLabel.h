#pragma once
// A one-line label for a file's path: the home folder written as "~", and the middle of the path
// left out ("~/Videos/Velora/Velora 20…16.40.12.mp4") when it is wider than the label, so that
// the folder's start and the file's name stay readable. The whole path is its tooltip. GUI thread
// only.

#include <QLabel>

namespace velora::result {

class ElidedPathLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedPathLabel(QWidget* parent = nullptr);

    // `prefix` stays whole in front of the path ("Saved to ").
    void setPath(const QString& prefix, const QString& path);
    QString path() const { return path_; }

    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString prefix_;
    QString path_;
};

}  // namespace velora::result
