// Every image the screens ask for by name exists, at its size, and the speed buttons' selected
// set is visibly marked.

#include "ui/Images.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using velora::ui::imageNamed;

// Checks the pictures behind imageNamed by looking at the pixels as well as the names. One list of
// names and sizes drives the first test, which looks up each entry and compares its size. The
// speed button and sample picture tests load their images by name themselves and judge colour, the
// buttons by the average that meanColour gives. The tests share no state, so their order does not
// matter.
struct ImageCase {
    QString name;
    QSize size;
};

std::vector<ImageCase> requiredImages() {
    std::vector<ImageCase> images{
        {"firstpage1284x2778", {1284, 2778}},
        {"firstpage-1242x2208", {1242, 2208}},
        {"firstpage-2560x1600", {2560, 1600}},
        {"ic_more", {64, 64}},
        {"ic_more1", {64, 64}},
        {"model1", {300, 300}},
        {"AppIcon", {512, 512}},
    };
    // Each speed has two images, the plain one and the selected one with an "a" suffix: speed3 and
    // speed3a.
    for (int i = 1; i <= 8; ++i) {
        images.push_back({QStringLiteral("speed%1").arg(i), {60, 60}});
        images.push_back({QStringLiteral("speed%1a").arg(i), {60, 60}});
    }
    for (const char* tool : {"speed", "filter", "reverse", "trim", "music"}) {
        images.push_back({QStringLiteral("icon_%1").arg(tool), {64, 64}});
        images.push_back({QStringLiteral("icon_%1_selected").arg(tool), {64, 64}});
    }
    for (const char* action :
         {"save", "back", "play", "pause", "close", "check", "share", "folder", "copy"}) {
        images.push_back({QStringLiteral("icon_%1").arg(action), {64, 64}});
    }
    return images;
}

// Mean of each channel over the opaque pixels.
QColor meanColour(const QImage& image) {
    double red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Nearly transparent pixels and soft edges are left out, so a tile's empty corners
            // don't shift its average.
            if (c.alpha() > 200) {
                red += c.red();
                green += c.green();
                blue += c.blue();
                ++count;
            }
        }
    }
    // With no opaque pixel the result is an invalid QColor, which avoids dividing by zero and lets
    // a caller detect a blank image.
    return count == 0
               ? QColor()
               : QColor::fromRgb(static_cast<int>(red / count), static_cast<int>(green / count),
                                 static_cast<int>(blue / count));
}

TEST(ResourcesTest, EveryNamedImageExistsAtItsSize) {
    for (const ImageCase& image : requiredImages()) {
        SCOPED_TRACE(image.name.toStdString());
        const QPixmap pixmap = imageNamed(image.name);
        // ASSERT leaves the test at the first missing image, so later entries go unchecked until
        // it is there.
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), image.size);
        EXPECT_GT(meanColour(pixmap.toImage()).isValid(), 0) << "not blank";
    }
    EXPECT_TRUE(imageNamed("speed9").isNull());
    EXPECT_TRUE(imageNamed("").isNull());
}

TEST(ResourcesTest, SelectedSpeedButtonsAreMarkedInTheAccentColour) {
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const QColor normal = meanColour(imageNamed(QStringLiteral("speed%1").arg(i)).toImage());
        const QColor selected = meanColour(imageNamed(QStringLiteral("speed%1a").arg(i)).toImage());
        EXPECT_LT(normal.value(), 110) << "a dark tile";
        EXPECT_GT(selected.blue(), 180) << "an accent tile";
        // Stricter than the two limits above, which alone allow a gap of 72 (181 against 109).
        EXPECT_GT(selected.value() - normal.value(), 80);
    }
}

TEST(ResourcesTest, SamplePictureIsColourful) {
    const QImage picture = imageNamed("model1").toImage();
    std::set<int> hues;
    for (int y = 0; y < picture.height(); y += 6) {
        for (int x = 0; x < picture.width(); x += 6) {
            const QColor c = picture.pixelColor(x, y);
            if (c.hsvSaturation() > 80 && c.value() > 80) {
                // Hue 0 to 359 gives sectors 0 to 11, so 45 falls in 1. Greys have hue -1, which
                // would land in sector 0, but the saturation test has already dropped them.
                hues.insert(c.hsvHue() / 30);  // twelve hue sectors
            }
        }
    }
    EXPECT_GE(hues.size(), 6u) << "enough colours for the filter thumbnails to differ";
}

}  // namespace
