#pragma once
// The blocking progress overlay: covers its whole window at once, takes every mouse, key, wheel
// and touch event meant for that window while shown, and shows a spinner with a status line
// ("Please wait...", "Reversing Video...", "Trimming..."). One per window; it lives as long as
// the window. GUI thread, except dismiss(), which any thread may call.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace velora::ui {

class ProgressOverlayView;

class ProgressOverlay : public QObject {
    Q_OBJECT

  public:
    // How the box looks: light box and dark text, dark box and light text, or custom colours.
    enum class Style { Light = 0, Dark = 1, Custom = 2 };
    // Flat: a turning ring. Native: the classic fading spokes.
    enum class AnimationType { Flat = 0, Native = 1 };
    // What covers the window around the box. Every mask takes all input; they differ in looks.
    enum class MaskType { None = 1, Clear = 2, Black = 3, Gradient = 4, Custom = 5 };

    // `window`: the top-level widget to cover. The overlay's view becomes its child.
    explicit ProgressOverlay(QWidget* window);
    ~ProgressOverlay() override;

    // The three resets callers make before every show: style 0, animation type 0, mask type 4.
    void resetDefaultStyle() { setDefaultStyle(Style::Light); }
    void resetDefaultAnimationType() { setDefaultAnimationType(AnimationType::Flat); }
    void resetDefaultMaskType() { setDefaultMaskType(MaskType::Gradient); }

    void setDefaultStyle(Style style);
    void setDefaultAnimationType(AnimationType type);
    void setDefaultMaskType(MaskType type);
    // Colours of the Custom style and the Custom mask.
    void setCustomColors(const QColor& boxColor, const QColor& contentColor);
    void setCustomMaskColor(const QColor& maskColor);
    Style defaultStyle() const { return style_; }
    AnimationType defaultAnimationType() const { return animationType_; }
    MaskType defaultMaskType() const { return maskType_; }

    // Shows the overlay with `status` at once (or changes the status when already shown).
    void show(const QString& status);
    // Any thread. On the GUI thread it hides at once; from another thread it hides as soon as the
    // GUI thread gets to it.
    void dismiss();

    bool isShown() const { return shown_; }
    QString status() const { return status_; }
    // The covering widget (for tests and screenshots).
    QWidget* view() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void dismissNow();
    bool isInputFor(QObject* receiver) const;
    void updateView();

    QPointer<QWidget> window_;
    ProgressOverlayView* view_;
    Style style_ = Style::Light;
    AnimationType animationType_ = AnimationType::Flat;
    MaskType maskType_ = MaskType::Gradient;
    QColor customBoxColor_{30, 32, 38, 240};
    QColor customContentColor_{255, 255, 255};
    QColor customMaskColor_{0, 0, 0, 100};
    bool shown_ = false;
    QString status_;
};

}  // namespace velora::ui
