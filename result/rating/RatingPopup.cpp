/*
 * Builds the rating card's child widgets once, places them by arithmetic from the public layout
 * constants, and paints the card and its shadow behind them. Geometry runs from top to bottom:
 * each row starts where the one above ends, and the last row sets the popup's height. Whoever
 * changes a constant must call layoutIfNeeded() for it to take effect; a resize runs the same pass
 * by itself. Painting, masking and child placement all start from cardRect(), so they stay
 * aligned. Clicks leave as signals, and nothing here acts on them.
 */
#include "result/rating/RatingPopup.h"

#include "result/rating/FittingLabel.h"
#include "result/rating/Moods.h"
#include "result/rating/SuggestionButton.h"
#include "ui/Images.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velora::rating {
namespace {

using ui::ToolButton;

// The card keeps these margins to the host's sides and bottom edge.
constexpr int sideMargin = 12;
constexpr int bottomMargin = 12;
// Inside the card, in points from its top-left corner.
constexpr int padding = 24;
constexpr int headingTop = 24;
constexpr int headingHeight = 28;
constexpr int subheadingTop = 56;
constexpr int subheadingHeight = 22;
constexpr int moodRowGap = 50;  // from the question's bottom, before the row's own constant
constexpr int moodSpacing = 40;
constexpr int actionGap = 28;
constexpr int actionHeight = 46;
constexpr int closeSide = 30;
constexpr int closeInset = 10;

// The label belongs to `parent`. The font size is in pixels, so it fits the fixed row heights
// whatever the screen's DPI.
QLabel* makeLabel(QWidget* parent, const char* name, int pixelSize, QFont::Weight weight,
                  const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // A changed copy of the palette: QLabel draws its text with WindowText, and the other roles
    // stay as inherited.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The size is passed along because a string_view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// Rounds to the nearest whole pixel, halves away from zero, so -10.5 becomes -11 and not -10.
int points(qreal constant) {
    return static_cast<int>(std::lround(constant));
}

}  // namespace

RatingPopup::RatingPopup(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("rateView"));
    // An explicit hide: without it, a child created before its host is shown would appear together
    // with the host.
    hide();
    buildScene();
    // Runs after buildScene(), since it uses every child, and before the constraint is created, so
    // the popup already has its full height by then.
    layoutIfNeeded();
    ratebottomConstraints =
        new ui::BottomConstraint(this, awayBottom, ui::BottomConstraint::Direction::PositiveMovesUp,
                                 ui::BottomConstraint::Width::FillHost);
}

void RatingPopup::buildScene() {
    instructionLbl = makeLabel(this, "instructionLbl", 20, QFont::DemiBold, ui::theme::primaryText);
    instructionLbl->setText(QStringLiteral("Enjoying Velora?"));
    instructionLbl2 =
        makeLabel(this, "instructionLbl2", 14, QFont::Normal, ui::theme::secondaryText);
    instructionLbl2->setText(QStringLiteral("Tell us how it's going."));

    // Starts without text; RatingPrompt::prepareRatingPopup() sets the question and turns on
    // fitting to the width.
    mainInstruction = new FittingLabel(this);
    mainInstruction->setObjectName(QStringLiteral("mainInstruction"));
    mainInstruction->setPreferredPixelSize(15);

    for (const Mood& mood : moods) {
        auto* button = new ToolButton(this);
        // The layout finds each button again by this tag and uses the result unchecked, so every
        // entry of `moods` needs its button here.
        button->setTag(mood.tag);
        const QString image = text(mood.image);
        button->setObjectName(image);
        button->setImage(ToolButton::State::Normal, ui::imageNamed(image));
        // Each mood needs two images: the base name and the same name with "_selected".
        button->setImage(ToolButton::State::Selected,
                         ui::imageNamed(image + QStringLiteral("_selected")));
        button->setToolTip(text(mood.name));
        button->setAccessibleName(text(mood.name));
        // The button goes along with the signal, so one receiver can tell the moods apart by its
        // tag.
        connect(button, &ToolButton::clicked, this, [this, button] { emit moodTapped(button); });
    }

    closeBtn = new ToolButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setImage(ToolButton::State::Normal, ui::imageNamed(QStringLiteral("icon_close")));
    closeBtn->setToolTip(QStringLiteral("Not now"));
    closeBtn->setAccessibleName(QStringLiteral("Close"));
    connect(closeBtn, &ToolButton::clicked, this, &RatingPopup::closeTapped);

    suggestionBtn = new SuggestionButton(this);
    suggestionBtn->setObjectName(QStringLiteral("suggestionBtn"));
    suggestionBtn->setText(QStringLiteral("Rate Now"));
    QFont actionFont = suggestionBtn->font();
    actionFont.setPixelSize(15);
    actionFont.setWeight(QFont::DemiBold);
    suggestionBtn->setFont(actionFont);
    suggestionBtn->setTitleColor(ToolButton::State::Normal, ui::theme::highlight);
    // Half of the 46 point height gives 23, which makes the ends full half circles. RatingPrompt
    // replaces this outlined look once a mood is chosen.
    suggestionBtn->setCornerRadius(actionHeight / 2.0);
    suggestionBtn->setBorderColor(ui::theme::highlight);
    suggestionBtn->setBorderWidth(1.5);
    connect(suggestionBtn, &ToolButton::clicked, this, &RatingPopup::suggestionTapped);
}

ToolButton* RatingPopup::moodButton(int tag) const {
    // The cast gives nullptr both when no view has the tag and when the view found is not a
    // ToolButton.
    return qobject_cast<ToolButton*>(ui::viewWithTag(const_cast<RatingPopup*>(this), tag));
}

QRect RatingPopup::cardRect() const {
    // The top edge has no margin, so the card starts at y = 0 of the popup. In a popup 400 wide it
    // spans x from 12 to 388.
    return rect().adjusted(sideMargin, 0, -sideMargin, -bottomMargin);
}

// With the initial constants the question starts at 56 + 22 + 12 = 90, the mood row at 90 + 44 +
// 50 - 10 = 174 and the action button at 174 + 64 + 28 = 266. The card is then 266 + 46 + 24 = 336
// high and the popup 348.
void RatingPopup::layoutIfNeeded() {
    const QRect card = cardRect();
    const int left = card.left();
    const int top = card.top();
    const int innerWidth = std::max(0, card.width() - 2 * padding);

    closeBtn->setGeometry(card.right() + 1 - closeInset - closeSide, top + closeInset, closeSide,
                          closeSide);
    // The headings stay clear of the close button on both sides, so they sit centred.
    const int headingInset = padding + closeSide - closeInset;
    // Clamped because a new child widget is 100 wide until it is resized: the card is then 76 wide
    // and the two insets take 88.
    const int headingWidth = std::max(0, card.width() - 2 * headingInset);
    instructionLbl->setGeometry(left + headingInset, top + headingTop, headingWidth, headingHeight);
    instructionLbl2->setGeometry(left + padding, top + subheadingTop, innerWidth, subheadingHeight);

    const int questionTop =
        top + subheadingTop + subheadingHeight + points(maininstrucverticlaconstrints);
    const int questionHeight = std::max(0, points(mainInstrucHeightConstraints));
    mainInstruction->setGeometry(left + padding, questionTop, innerWidth, questionHeight);
    // A height of 0 takes the question out of the card, and the rows below move up by the same
    // amount.
    mainInstruction->setVisible(questionHeight > 0);

    const int moodWidth = std::max(0, points(goodbtnWidthCOnstraints));
    const int moodHeight = std::max(0, points(goodBtnHeightConstraints));
    const int rowTop =
        questionTop + questionHeight + moodRowGap + points(rategoodbtnverticleConstraints);
    const int rowWidth = static_cast<int>(moods.size()) * moodWidth +
                         static_cast<int>(moods.size() - 1) * moodSpacing;
    // QRect::center() rounds down, since right() is left + width - 1; the added 1 gives the true
    // middle for an even width. For a card from 12 to 388 that is 200, and a row of 3 * 64 + 2 *
    // 40 = 272 starts at 64.
    int moodLeft = card.center().x() + 1 - rowWidth / 2;
    for (const Mood& mood : moods) {
        moodButton(mood.tag)->setGeometry(moodLeft, rowTop, moodWidth, moodHeight);
        moodLeft += moodWidth + moodSpacing;
    }

    const int actionTop = rowTop + moodHeight + actionGap;
    suggestionBtn->setGeometry(left + padding, actionTop, innerWidth, actionHeight);

    const int cardHeight = actionTop + actionHeight + padding - top;
    const int popupHeight = cardHeight + bottomMargin;
    // Resizing leads back here through resizeEvent(). No row depends on the popup's height, so the
    // second pass gets the same value and the recursion ends.
    if (height() != popupHeight) {
        resize(width(), popupHeight);  // the bottom constraint keeps the bottom edge in place
    }
    // Asks for cardRect() again because `card` dates from before the resize. The mask stops
    // drawing and mouse input outside the card, with 4 points left for the shadow; a shadow
    // reaching further is cut off.
    setMask(cardRect().adjusted(-4, -4, 4, 4));
}

void RatingPopup::setLayerStyle(const LayerStyle& style) {
    layerStyle_ = style;
    // A repaint is enough, as no child's place depends on the style.
    update();
}

void RatingPopup::setOpacity(qreal opacity) {
    opacity_ = std::clamp<qreal>(opacity, 0, 1);
    if (opacity_ >= 1) {
        // Qt deletes the installed effect here, which also clears the QPointer, so the next fade
        // creates a new one.
        setGraphicsEffect(nullptr);  // drawn directly again when fully opaque
        return;
    }
    if (!opacityEffect_) {
        opacityEffect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacityEffect_);
    }
    opacityEffect_->setOpacity(opacity_);
}

void RatingPopup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutIfNeeded();
}

void RatingPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const qreal radius = layerStyle_.cornerRadius;
    if (layerStyle_.shadowColor.alpha() > 0) {
        // A soft edge `shadowRadius` wide: rings fading out around the offset card.
        const QRectF shadow = card.translated(layerStyle_.shadowOffset);
        // Dividing by rings + 1 keeps the outermost ring faintly visible. With a shadowRadius of 1
        // there are two passes: ring 1 at 0.5 * 0.6 = 0.3 of the shadow's alpha, then ring 0 at
        // 0.6.
        const int rings = std::max(1, static_cast<int>(std::ceil(layerStyle_.shadowRadius)));
        painter.setPen(Qt::NoPen);
        // The largest goes first. Each ring is a filled shape, so the layers add up and the shadow
        // darkens towards the card.
        for (int ring = rings; ring >= 0; --ring) {
            QColor color = layerStyle_.shadowColor;
            const float fade = 1.0f - static_cast<float>(ring) / static_cast<float>(rings + 1);
            color.setAlphaF(color.alphaF() * fade * 0.6f);
            painter.setBrush(color);
            painter.drawRoundedRect(shadow.adjusted(-ring, -ring, ring, ring), radius + ring,
                                    radius + ring);
        }
    }
    painter.setPen(QPen(ui::theme::separator, 1));
    painter.setBrush(ui::theme::raisedSurface);
    // Moved in by half a pixel so that the 1 pixel outline fills whole pixels inside the card's
    // edge.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace velora::rating
