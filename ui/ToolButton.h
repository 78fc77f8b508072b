#pragma once
// A tappable button in the phone style: an integer tag, a selected state that only code changes,
// an image (and optionally a background image and title colour) per state, clicked() on release
// inside. No text-button chrome of its own: what it shows is what it is given. GUI thread only.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace velora::ui {

class ToolButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

  public:
    enum class State { Normal, Selected };

    explicit ToolButton(QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The selected state is the button's checked state; a tap never changes it.
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    // Shown centred, scaled to fit (above the title when there is one). A state without its own
    // image or colour uses the normal state's.
    void setImage(State state, const QPixmap& image);
    QPixmap image(State state) const;
    // Fills the whole button, scaled to cover, clipped to the rounded corners.
    void setBackgroundImage(State state, const QPixmap& image);
    QPixmap backgroundImage(State state) const;
    // The title is QAbstractButton::text(); its colour per state (white by default).
    void setTitleColor(State state, const QColor& color);
    QColor titleColor(State state) const;

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return cornerRadius_; }

    // The state the button is drawn in now.
    State currentState() const { return isSelected() ? State::Selected : State::Normal; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void nextCheckState() override;

  private:
    struct Look {
        QPixmap image;
        QPixmap backgroundImage;
        QColor titleColor;
    };
    const Look& look(State state) const;

    int tag_ = 0;
    Look normal_;
    Look selected_;
    QColor backgroundColor_ = Qt::transparent;
    qreal cornerRadius_ = 0;
};

}  // namespace velora::ui
