// The catalogue's table and files: twenty tracks in two lists, each row's image name used once,
// every track a decodable MP3 of a sensible length, and the file lookup kept inside its folder.
#include <gtest/gtest.h>

#include <set>

#include "media/Asset.h"
#include "music/Catalogue.h"
#include "music/ResourceBundle.h"
#include "support/ClipReader.h"

using namespace velora;

// The images are gathered in row order and compared as vectors, so swapping two rows fails even
// when no image is lost. The expected lists hold 8 and 12 names and share none, which is what
// proves that each image is used once across both.
TEST(CatalogueContentTest, TwoListsInTheirRowOrderUseEachImageOnce) {
    auto imagesOf = [](CatalogueList list) {
        std::vector<std::string> images;
        for (const CatalogueTrack& track : catalogueTracks(list)) {
            images.push_back(track.imageName);
        }
        return images;
    };
    EXPECT_EQ(imagesOf(CatalogueList::dialogue),
              (std::vector<std::string>{"2", "5", "9", "10", "15", "17", "18", "20"}));
    EXPECT_EQ(imagesOf(CatalogueList::music),
              (std::vector<std::string>{"1", "3", "4", "6", "7", "8", "11", "12", "13", "14", "16",
                                        "19"}));
    std::set<std::string> titles;
    for (const CatalogueTrack& track : catalogueTracks()) {
        EXPECT_FALSE(track.title.empty());
        // insert gives false for a title already in the set, and the message names it. Titles must
        // differ across both lists because the title is also the file name looked up in the next
        // test: two rows sharing one would get the same file.
        EXPECT_TRUE(titles.insert(track.title).second) << "twice: " << track.title;
    }
    EXPECT_EQ(titles.size(), 20u);
}

TEST(CatalogueContentTest, EveryTrackIsADecodableMp3OfItsKindsLength) {
    const ResourceBundle bundle = ResourceBundle::mainBundle();
    int musicUnderTenSeconds = 0, musicOverTenSeconds = 0;
    for (const CatalogueTrack& track : catalogueTracks()) {
        SCOPED_TRACE(track.title);
        const std::optional<std::string> path =
            bundle.pathForResource(track.title, kCatalogueTrackType);
        ASSERT_TRUE(path) << "in " << bundle.directory();
        media::MediaError error;
        const auto asset = media::Asset::open(*path, &error);
        ASSERT_TRUE(asset) << error.localizedDescription;
        EXPECT_EQ(asset->containerName(), "mp3");
        const auto sounds = asset->tracksWithMediaType(media::MediaType::audio);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].codecName, "mp3");
        EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::video).empty());

        const double seconds = asset->duration().seconds();
        // The whole file is decoded as well as opened, so a stated duration that the samples don't
        // bear out fails.
        const fixtures::DecodedAudio sound = fixtures::readAudio(*path);
        ASSERT_EQ(sound.channels, 2);
        const double decodedSeconds =
            static_cast<double>(sound.samples[0].size()) / sound.sampleRate;
        EXPECT_NEAR(decodedSeconds, seconds, 0.1);
        EXPECT_GT(fixtures::rmsLevel(sound.samples[0]), 0.03) << "audible";
        // Each kind has its own range of lengths. A music track of exactly 10 s counts as over
        // ten, since the comparison is a strict less-than.
        if (track.list == CatalogueList::music) {
            EXPECT_GE(seconds, 8.0);
            EXPECT_LE(seconds, 60.2);
            (seconds < 10 ? musicUnderTenSeconds : musicOverTenSeconds)++;
        } else {
            EXPECT_GE(seconds, 0.8);
            EXPECT_LE(seconds, 5.0);
        }
    }
    // Both ways of fitting music to a clip of about ten seconds get used.
    EXPECT_GE(musicUnderTenSeconds, 2);
    EXPECT_GE(musicOverTenSeconds, 8);
}

TEST(CatalogueContentTest, TheLookupStaysInsideItsFolder) {
    const ResourceBundle bundle = ResourceBundle::mainBundle();
    // A lookup that refused everything would pass the loop below, so one real track has to be
    // found first.
    EXPECT_TRUE(bundle.pathForResource("Morning Walk", "mp3"));
    // The explicit length 14 counts the 12 characters of the title, the NUL and the x. Without it
    // the string would end at the NUL and name a real track.
    const std::pair<std::string, std::string> refused[] = {
        {"", "mp3"},
        {".", "mp3"},
        {"..", "mp3"},
        {"../tracks/Morning Walk", "mp3"},
        {"Morning Walk", "mp3/.."},
        {"Morning Walk", ""},
        {std::string("Morning Walk\0x", 14), "mp3"},
        {"No Such Track", "mp3"},
        {"Morning Walk", "wav"},
    };
    for (const auto& [name, type] : refused) {
        SCOPED_TRACE(name + " / " + type);
        EXPECT_FALSE(bundle.pathForResource(name, type));
    }
}
