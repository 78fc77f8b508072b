// Settings: build-time defaults, overrides from the settings file, and the photo-library answer
// kept across runs.

#include "platform/services/Settings.h"

#include "ClipReader.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using velora::fixtures::ScratchDir;
using velora::platform::PhotoAuthorization;
using velora::platform::Settings;

// The settings file does not exist until write() is called, so a test that never calls it sees the
// built-in values alone.
class SettingsTest : public ::testing::Test {
  protected:
    QString file() const { return QString::fromStdString(scratch_.file("Velora.conf")); }
    // The local QSettings saves its changes when it is destroyed at the end of this call, so a
    // Settings object built afterwards finds the value in the file.
    void write(const QString& key, const QString& value) {
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue(key, value);
    }

    ScratchDir scratch_;
};

// The addresses are set by the build, so only their shape is checked here: the scheme, a host that
// is not empty, the end of a path.
TEST_F(SettingsTest, WithoutAFileTheBuildDefaultsHold) {
    const Settings settings(file());
    EXPECT_EQ(settings.developerPageURL().scheme(), QStringLiteral("https"));
    EXPECT_FALSE(settings.developerPageURL().host().isEmpty());
    EXPECT_EQ(settings.ratingServiceURL().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(settings.ratingServiceURL().path().endsWith(QStringLiteral("ratingapi.php")));
    EXPECT_EQ(settings.reviewPageURL().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(settings.feedbackAddress().contains(QLatin1Char('@')));
    // The build leaves the folder empty by default, which means Videos/Velora.
    EXPECT_EQ(settings.photoLibraryFolder(),
              QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                  QStringLiteral("/Velora"));
    EXPECT_EQ(settings.photoLibraryAuthorization(), PhotoAuthorization::NotDetermined);
}

TEST_F(SettingsTest, TheFileOverridesEachValue) {
    write(QStringLiteral("developerPageURL"), QStringLiteral("https://apps.example.org/dev"));
    write(QStringLiteral("ratingServiceURL"), QStringLiteral("https://rate.example.org/r.json"));
    write(QStringLiteral("reviewPageURL"), QStringLiteral("https://store.example.org/review"));
    // The spaces around the address must be trimmed away when it is read.
    write(QStringLiteral("feedbackAddress"), QStringLiteral("  help@example.org "));
    // Two changes are expected on reading: "~" becomes the home folder and the final slash goes,
    // giving the home path followed by "/Clips/Saved".
    write(QStringLiteral("photoLibrary/folder"), QStringLiteral("~/Clips/Saved/"));
    const Settings settings(file());
    EXPECT_EQ(settings.developerPageURL(), QUrl(QStringLiteral("https://apps.example.org/dev")));
    EXPECT_EQ(settings.ratingServiceURL(), QUrl(QStringLiteral("https://rate.example.org/r.json")));
    EXPECT_EQ(settings.reviewPageURL(), QUrl(QStringLiteral("https://store.example.org/review")));
    EXPECT_EQ(settings.feedbackAddress(), QStringLiteral("help@example.org"));
    EXPECT_EQ(settings.photoLibraryFolder(), QDir::homePath() + QStringLiteral("/Clips/Saved"));
}

// A bad value in the file must not be replaced by the build's default. The second text opens a
// bracket for an IPv6 host and never closes it.
TEST_F(SettingsTest, TextThatIsNotAUrlGivesAnInvalidUrl) {
    for (const QString& text :
         {QStringLiteral("not a url at all"), QStringLiteral("http://[::1"), QString()}) {
        write(QStringLiteral("developerPageURL"), text);
        EXPECT_FALSE(Settings(file()).developerPageURL().isValid()) << text.toStdString();
    }
}

TEST_F(SettingsTest, ThePhotoLibraryAnswerIsKeptAcrossRuns) {
    for (const PhotoAuthorization answer :
         {PhotoAuthorization::Denied, PhotoAuthorization::Authorized,
          PhotoAuthorization::NotDetermined}) {
        // The object lives for this statement only, and the next line builds another one, so the
        // answer can pass between them only through storage. The last round shows that a given
        // answer can also be taken back to NotDetermined.
        Settings(file()).setPhotoLibraryAuthorization(answer);
        EXPECT_EQ(Settings(file()).photoLibraryAuthorization(), answer);
    }
    // Written directly to the file, because the setter takes only the enum and could not store
    // such a word.
    write(QStringLiteral("photoLibrary/authorization"), QStringLiteral("maybe"));
    EXPECT_EQ(Settings(file()).photoLibraryAuthorization(), PhotoAuthorization::NotDetermined)
        << "an unknown word counts as never asked";
}

}  // namespace
