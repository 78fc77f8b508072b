// Kept renders: found by their list while their file is as it was, forgotten once it is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClipReader.h"
#include "editing/RenderCache.h"

namespace velora::editing {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RenderCache, FindsARenderWhileItsFileIsAsItWas) {
    fixtures::ScratchDir folder;
    const EditList slow{"/clip.mp4", {SpeedEdit{0.5}}};
    const EditList noir{"/clip.mp4", {SpeedEdit{0.5}, FilterEdit{"Noir"}}};
    const std::string speedFile = folder.file("SpeedVideo.m4v");
    const std::string effectFile = folder.file("EffectVideo.m4v");
    writeText(speedFile, "slow pictures");
    writeText(effectFile, "noir pictures");
    RenderCache cache;
    EXPECT_FALSE(cache.find(slow));
    cache.remember(slow, speedFile);
    cache.remember(noir, effectFile);
    EXPECT_EQ(cache.find(slow), speedFile);
    EXPECT_EQ(cache.find(noir), effectFile);
    EXPECT_FALSE(cache.find({"/clip.mp4", {SpeedEdit{0.5, true}}}));
    EXPECT_FALSE(cache.find({"/other.mp4", {SpeedEdit{0.5}}}));

    // The effect file removed: its render is gone.
    std::filesystem::remove(effectFile);
    EXPECT_FALSE(cache.find(noir));
    writeText(effectFile, "noir pictures");
    EXPECT_FALSE(cache.find(noir));

    // The speed file written again by a later render of something else: it no longer shows `slow`.
    writeText(speedFile, "pictures of another list");
    EXPECT_FALSE(cache.find(slow));
}

TEST(RenderCache, ANewRenderAtAPathReplacesWhatWasKeptThere) {
    fixtures::ScratchDir folder;
    const std::string file = folder.file("SpeedVideo.m4v");
    const EditList slow{"/clip.mp4", {SpeedEdit{0.5}}};
    const EditList fast{"/clip.mp4", {SpeedEdit{2.0}}};
    RenderCache cache;
    writeText(file, "slow");
    cache.remember(slow, file);
    writeText(file, "fast");
    cache.remember(fast, file);
    EXPECT_FALSE(cache.find(slow));
    EXPECT_EQ(cache.find(fast), file);
    // A render that was never written is not kept.
    cache.remember(slow, folder.file("missing.m4v"));
    EXPECT_FALSE(cache.find(slow));
}

}  // namespace
}  // namespace velora::editing
