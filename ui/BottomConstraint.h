#pragma once
// The bottom offset of a sliding panel, kept like a layout constraint's constant: the screen sets
// a number (the speed panel's -80 shown / 300 hidden, the filter panel's 0 / 300, a popup's
// 0 / -550) and the panel's position inside its host follows, at once or animated. GUI thread only.

#include "ui/Animation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velora::ui {

class BottomConstraint : public QObject {
    Q_OBJECT
    // Where the panel is drawn right now; moves during an animation (animateProperty's target).
    Q_PROPERTY(qreal presentedConstant READ presentedConstant WRITE setPresentedConstant)

  public:
    // Which way a growing constant moves the panel. PositiveMovesDown: the panel's bottom edge
    // sits at host bottom + constant (300 pushes a 300-high panel out of sight below). For a
    // constraint written the other way round (host bottom = panel bottom + constant) use
    // PositiveMovesUp: then -550 sends the panel below the host.
    enum class Direction { PositiveMovesDown, PositiveMovesUp };
    // FillHost also keeps the panel as wide as its host (up to the panel's maximum width) and
    // centred in it; Keep leaves x and width to the screen.
    enum class Width { FillHost, Keep };

    // `panel` must already be a child of its host widget and not be managed by a layout. The
    // constraint is a child of the panel and places it at once.
    BottomConstraint(QWidget* panel, qreal constant,
                     Direction direction = Direction::PositiveMovesDown,
                     Width width = Width::FillHost);

    // The constant as last set: changes at once, even when the panel is still on its way.
    qreal constant() const { return constant_; }
    // Sets the constant and moves the panel there without animation.
    void setConstant(qreal constant);
    // Sets the constant now and moves the panel there over `options` (0.5 s by default), then runs
    // `completion`. In instant mode (setAnimationsInstant) the panel lands before this returns.
    void animateConstant(qreal constant, const AnimationOptions& options = {},
                         std::function<void()> completion = {});

    qreal presentedConstant() const { return presentedConstant_; }

    // Places the panel again for its host's and its own size now (after its maximum width
    // changed, say).
    void relayout() { layoutPanel(); }

    // Quiet: while the panel lies wholly outside its host it takes no focus, keys or clicks (it is
    // disabled), and takes them again as soon as it moves back in. Off by default.
    void setQuietOutOfSight(bool quiet);

    QWidget* panel() const { return panel_; }

  signals:
    // The constant was set (the panel may still be on its way there).
    void constantChanged(qreal constant);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setPresentedConstant(qreal constant);
    void layoutPanel();
    void watchHost();

    QPointer<QWidget> panel_;
    QPointer<QWidget> host_;
    qreal constant_ = 0;
    qreal presentedConstant_ = 0;
    Direction direction_;
    Width width_;
    bool quietOutOfSight_ = false;
    bool disabledOutOfSight_ = false;  // disabled here, not by the screen
};

}  // namespace velora::ui
