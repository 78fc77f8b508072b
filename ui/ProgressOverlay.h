#pragma once
// The blocking progress overlay: covers its whole window at once, takes every mouse, key, wheel
// and touch event meant for that window while shown, and shows a spinner with a status line
// ("Please wait...", "Reversing Video...", "Trimming..."). A long operation may add how far it
// has got (a bar and a percentage) and a Cancel button, the only thing under the overlay that
// takes input. One per window; it lives as long as the window. GUI thread, except dismiss(),
// which any thread may call.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QTimer;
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

    // What a long operation offers the overlay while it runs. Either may be empty.
    struct Work {
        // How far it has got, 0..1; polled on the GUI thread ten times a second.
        std::function<float()> progress;
        // Asks it to stop; it ends through its own path, which dismisses the overlay.
        std::function<void()> cancel;
    };
    static constexpr int progressPollMs = 100;
    static constexpr char cancellingStatus[] = "Cancelling...";

    // Shows the overlay with `status` at once (or changes the status when already shown), with
    // a progress bar when `work` tells the progress and a Cancel button when it can be cancelled.
    void show(const QString& status, Work work = {});
    // What the Cancel button and Escape do: asks the work to stop (once), disables the button
    // and says "Cancelling..." until the work's end dismisses the overlay.
    void cancel();
    // Any thread. On the GUI thread it hides at once; from another thread it hides as soon as the
    // GUI thread gets to it.
    void dismiss();

    bool isShown() const { return shown_; }
    QString status() const { return status_; }
    // The fraction the bar shows; nothing when it shows none.
    std::optional<float> shownProgress() const { return shownProgress_; }
    // How far the work has got now (the bar catches up at its next poll); nothing while the
    // overlay is hidden or its work tells no progress.
    std::optional<float> workProgress() const;
    bool isCancelling() const { return cancelling_; }
    // The Cancel button (hidden when the work cannot be cancelled).
    QAbstractButton* cancelButton() const;
    // The covering widget (for tests and screenshots).
    QWidget* view() const;

  signals:
    // The overlay came up over its window, or went.
    void shownChanged(bool shown);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void dismissNow();
    bool isInputFor(QObject* receiver) const;
    bool isOverlayOwn(QObject* receiver) const;
    void updateView();
    void pollProgress();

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
    Work work_;
    QTimer* poll_;
    std::optional<float> shownProgress_;
    bool cancelling_ = false;
    QPointer<QWidget> focusBefore_;
};

}  // namespace velora::ui
