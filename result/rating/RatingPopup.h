#pragma once
// The rating popup's view (the result screen's rateView): a card at the bottom of its host with a
// heading, a sub-heading, the question, three mood buttons (tags 600-602), a close button and the
// action button. Laid out from constants that stand where the scene's layout constraints stand;
// layoutIfNeeded() applies them. It sends taps on; what they do is RatingPrompt's. GUI thread only.

#include "ui/BottomConstraint.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace velora::ui {
class ToolButton;
}

namespace velora::rating {

class FittingLabel;
class SuggestionButton;

class RatingPopup : public QWidget {
    Q_OBJECT
    // Fades the whole popup (with its children) for the cross-dissolve.
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

  public:
    // The card's corners and shadow, as a layer's.
    struct LayerStyle {
        qreal cornerRadius = 0;
        qreal shadowRadius = 0;
        QPointF shadowOffset;
        QColor shadowColor = Qt::transparent;
    };

    // Bottom constant of the popup when shown and when moved away.
    static constexpr qreal shownBottom = 0;
    static constexpr qreal awayBottom = -550;

    // Becomes a child of `host`, hidden, moved away below the host's bottom edge.
    explicit RatingPopup(QWidget* host);

    // Outlets.
    QPointer<QLabel> instructionLbl;
    QPointer<QLabel> instructionLbl2;
    QPointer<FittingLabel> mainInstruction;
    QPointer<SuggestionButton> suggestionBtn;
    QPointer<ui::ToolButton> closeBtn;
    // The popup's bottom offset from its host's bottom edge: 0 in place, -550 away below.
    ui::BottomConstraint* ratebottomConstraints;

    // Constants of the layout, in points (the scene's values; the moods change them).
    qreal rategoodbtnverticleConstraints = -10;  // the mood row, from below the question
    qreal maininstrucverticlaconstrints = 12;    // the question, from below the sub-heading
    qreal goodBtnHeightConstraints = 64;         // mood button height
    qreal goodbtnWidthCOnstraints = 64;          // mood button width
    qreal mainInstrucHeightConstraints = 44;     // the question's height

    // The mood button with `tag` (600, 601, 602), or nullptr.
    ui::ToolButton* moodButton(int tag) const;

    // Places every child from the constants above and fits the popup's height to them.
    void layoutIfNeeded();

    void setLayerStyle(const LayerStyle& style);
    const LayerStyle& layerStyle() const { return layerStyle_; }

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

    // The card inside the popup's area (the area keeps margins to the host's edges).
    QRect cardRect() const;

  signals:
    void moodTapped(QWidget* moodButton);
    void closeTapped();
    void suggestionTapped();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildScene();

    LayerStyle layerStyle_;
    qreal opacity_ = 1.0;
    QPointer<QGraphicsOpacityEffect> opacityEffect_;
};

}  // namespace velora::rating
