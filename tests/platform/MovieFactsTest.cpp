// The one-line description of a movie: duration, upright picture size, file size.

#include "platform/services/MovieFacts.h"

#include "ClipMaker.h"
#include "ClipReader.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using velora::fixtures::ClipSpec;
using velora::fixtures::makeClip;
using velora::fixtures::ScratchDir;
using velora::platform::describeMovie;

// The size of an encoded clip is not known beforehand, so the expected text is built from the file
// on disk. SI units count in thousands: 2500 bytes become "2.5 kB".
QString sizeText(const QString& path) {
    return QLocale(QLocale::English)
        .formattedDataSize(QFile(path).size(), 1, QLocale::DataSizeSIFormat);
}

TEST(MovieFactsTest, DurationUprightSizeAndFileSize) {
    ScratchDir scratch;
    ClipSpec upright;
    upright.durationSeconds = 2.0;
    upright.rotationDegrees = 90;  // a phone held upright: 160 x 120 coded, shown 120 x 160
    const QString phone = QString::fromStdString(scratch.file("phone.mp4"));
    makeClip(phone.toStdString(), upright);
    EXPECT_EQ(describeMovie(phone), QStringLiteral("0:02 · 120 × 160 · ") + sizeText(phone));

    // Without a picture the dimensions and their separator must vanish together, leaving duration
    // and file size.
    ClipSpec soundOnly;
    soundOnly.withVideo = false;
    soundOnly.durationSeconds = 1.0;
    const QString song = QString::fromStdString(scratch.file("song.m4a"));
    makeClip(song.toStdString(), soundOnly);
    EXPECT_EQ(describeMovie(song), QStringLiteral("0:01 · ") + sizeText(song));

    // Named like a movie but holding plain text: duration and dimensions are left out, and the
    // file size alone remains.
    const QString notes = QString::fromStdString(scratch.file("notes.mp4"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(2500, 'x'));
    text.close();
    EXPECT_EQ(describeMovie(notes), QStringLiteral("2.5 kB"));
    // With no file there is not even a size to give, so the description is empty.
    EXPECT_EQ(describeMovie(QString::fromStdString(scratch.file("gone.mp4"))), QString());
}

}  // namespace
