// velora-artwork OUTPUT_DIR NAME...: draws each named image of the application into
// OUTPUT_DIR/NAME.png, and each NAME.gif animation into OUTPUT_DIR/NAME.gif. Run by the build;
// an unknown name fails it.

#include "Artwork.h"
#include "GifWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace velora::artwork;

// Finds the drawing for a name by trying the patterns in turn, and returns a null image when none
// fits. The patterns are anchored at both ends, so a name with extra characters is not accepted by
// accident.
QImage draw(const QString& name) {
    static const QRegularExpression speed(QStringLiteral("^speed([1-8])(a?)$"));
    // The letters exclude the underscore, so icon_play_selected splits into play and the selected
    // flag.
    static const QRegularExpression icon(QStringLiteral("^icon_([a-z]+?)(_selected)?$"));
    static const QRegularExpression background(QStringLiteral("^firstpage-?(\\d+)x(\\d+)$"));
    static const QRegularExpression sizedIcon(QStringLiteral("^AppIcon-(\\d+)$"));
    static const QRegularExpression number(QStringLiteral("^[1-9]\\d?$"));
    static const QRegularExpression mood(QStringLiteral("^mood_([a-z]+?)(_selected)?$"));
    if (const auto match = speed.match(name); match.hasMatch()) {
        // Names count from 1 and buttons from 0: speed3a is index 2, selected.
        return speedButton(match.captured(1).toInt() - 1, !match.captured(2).isEmpty());
    }
    if (const auto match = icon.match(name); match.hasMatch()) {
        return toolIcon(match.captured(1), !match.captured(2).isEmpty());
    }
    if (const auto match = background.match(name); match.hasMatch()) {
        return homeBackground(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // Accepts 1 to 99 without a leading zero, so 07 is not a catalogue image.
    if (number.match(name).hasMatch()) {
        return catalogueImage(name.toInt());
    }
    if (const auto match = mood.match(name); match.hasMatch()) {
        return moodFace(match.captured(1), !match.captured(2).isEmpty());
    }
    if (name == QLatin1String("ic_more") || name == QLatin1String("ic_more1")) {
        // The trailing 1 asks for the selected look.
        return moreAppsIcon(name.endsWith(QLatin1Char('1')));
    }
    if (name == QLatin1String("AppIcon")) {
        return appIcon(512);
    }
    if (const auto match = sizedIcon.match(name); match.hasMatch()) {
        return desktopIcon(match.captured(1).toInt());
    }
    if (name == QLatin1String("capture_record") || name == QLatin1String("capture_stop")) {
        return captureButton(name.endsWith(QLatin1String("stop")), 152);
    }
    if (name == QLatin1String("model1")) {
        return samplePicture(300);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts need the application object
    const QStringList arguments = app.arguments();
    // Entry 0 is the program itself, so three entries mean a directory and at least one name.
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: velora-artwork OUTPUT_DIR NAME...\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    // Creates the directory with any missing parents, and succeeds if it already exists.
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "velora-artwork: cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    for (const QString& name : arguments.mid(2)) {
        // Handled before draw, which yields only still images. This name already carries its
        // extension, while the others get .png added below.
        if (name == QLatin1String("musicanimate.gif")) {
            try {
                writeGif(output.filePath(name), equaliserFrames(), equaliserCentiseconds);
            } catch (const std::runtime_error& error) {
                std::fprintf(stderr, "velora-artwork: %s\n", error.what());
                return 1;
            }
            continue;
        }
        const QImage image = draw(name);
        const QString path = output.filePath(name + QStringLiteral(".png"));
        // Covers an unknown name as well as a drawing function that returned nothing. The run
        // stops at the first failure, and images written before it stay in the directory.
        if (image.isNull()) {
            std::fprintf(stderr, "velora-artwork: no drawing for \"%s\"\n", qPrintable(name));
            return 1;
        }
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "velora-artwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
