#pragma once
// A label that can shrink its font, down to a floor, until its text fits its rectangle (wrapped
// on word boundaries): the popup's long question on a narrow screen. GUI thread only.

#include <QLabel>

namespace velora::rating {

class FittingLabel : public QLabel {
    Q_OBJECT

  public:
    explicit FittingLabel(QWidget* parent = nullptr);

    // Off by default: the label keeps its font as given.
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }

    // The largest pixel size the label uses, and the smallest it shrinks to (as a fraction).
    void setPreferredPixelSize(int pixelSize);
    int preferredPixelSize() const { return preferredPixelSize_; }
    static constexpr double minimumScaleFactor = 0.6;

    void setText(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitFont();
    bool fits(int pixelSize) const;

    bool adjusts_ = false;
    int preferredPixelSize_ = 15;
};

}  // namespace velora::rating
