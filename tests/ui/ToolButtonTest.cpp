// Tagged buttons and views: taps fire clicked() without touching the selected state; each state
// shows its own image.

#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QLabel>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using velora::ui::ToolButton;
using State = ToolButton::State;

// One flat colour lets a single pixel tell which image was drawn.
QPixmap solid(const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(color);
    return pixmap;
}

// Renders the button off screen, so no window has to be shown, and samples the middle, away from
// borders.
QColor centreColour(ToolButton& button) {
    return button.grab().toImage().pixelColor(button.width() / 2, button.height() / 2);
}

TEST(ToolButtonTest, TapFiresClickedAndNeverChangesTheSelectedState) {
    ToolButton button;
    button.setTag(4);
    button.resize(50, 50);
    QSignalSpy clicked(&button, &ToolButton::clicked);
    // One tap in each selected state, which makes the expected count 2.
    for (bool selected : {false, true}) {
        button.setSelected(selected);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(button.isSelected(), selected);
    }
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(button.tag(), 4);
    EXPECT_EQ(button.property("tag").toInt(), 4);

    // Pressed inside the 50 x 50 button but released at (200, 200), so the gesture is abandoned.
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseMove(&button, QPoint(200, 200));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicked.count(), 2) << "released outside: no tap";
}

TEST(ToolButtonTest, EachStateShowsItsOwnImage) {
    ToolButton button;
    button.resize(50, 50);
    button.setImage(State::Normal, solid(Qt::red));
    EXPECT_EQ(centreColour(button), QColor(Qt::red));
    button.setSelected(true);
    EXPECT_EQ(button.currentState(), State::Selected);
    EXPECT_EQ(centreColour(button), QColor(Qt::red)) << "no selected image: the normal one";

    // Replaces the image of the state on show, so the new one must appear without another state
    // change.
    button.setImage(State::Selected, solid(Qt::blue));
    EXPECT_EQ(centreColour(button), QColor(Qt::blue));
    button.setSelected(false);
    EXPECT_EQ(centreColour(button), QColor(Qt::red));
    // A state's image is kept while another state is displayed.
    EXPECT_EQ(button.image(State::Selected).toImage().pixelColor(0, 0), QColor(Qt::blue));
}

TEST(ToolButtonTest, ButtonsAndLabelsShareOneTagThatViewWithTagFinds) {
    QWidget bottomView;
    // On the stack but declared after its parent, so it is destroyed first and leaves the child
    // list before the parent deletes the rest.
    QLabel title(&bottomView);
    auto* music = new ToolButton(&bottomView);
    auto* musicLabel = new QLabel(&bottomView);
    music->setTag(4);
    velora::ui::setTag(musicLabel, 4);
    // Puts the 800 button one level deeper, so finding it needs a search beyond direct children.
    auto* nested = new QWidget(&bottomView);
    auto* more = new ToolButton(nested);
    velora::ui::setTag(more, 800);

    EXPECT_EQ(velora::ui::tagOf(music), 4);
    EXPECT_EQ(velora::ui::tagOf(musicLabel), 4);
    EXPECT_EQ(velora::ui::tagOf(&title), 0);
    EXPECT_EQ(more->tag(), 800) << "setTag and ToolButton::tag are one property";
    EXPECT_EQ(velora::ui::viewWithTag(&bottomView, 4), music) << "first in child order";
    EXPECT_EQ(velora::ui::viewWithTag(&bottomView, 800), more);
    // An untagged view reports 0, as the title does, so 0 cannot serve as a tag to search for.
    EXPECT_EQ(velora::ui::viewWithTag(&bottomView, 0), nullptr) << "untagged views are not 0";
    EXPECT_EQ(velora::ui::viewWithTag(&bottomView, 5), nullptr);
}

}  // namespace
