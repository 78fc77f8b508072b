// The smart cut's parts on hand-made inputs: where a plan copies and re-encodes (closed groups,
// open groups whose key frames have leading pictures, ranges at the clip's end, ranges with no
// whole group), where an edge decodes from, the decode times of a spliced track, the H.264
// configuration record taking a re-encoded part's parameter sets, which pictures nothing refers
// to, and the check of a result; and one smart cut through an export session (with both ends
// re-encoded at once).

#include "media/ExportSession.h"
#include "media/smartcut/AvcConfig.h"
#include "media/smartcut/CutCheck.h"
#include "media/smartcut/CutPlan.h"
#include "media/smartcut/NalUnits.h"
#include "media/smartcut/PictureTimes.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

#include <gtest/gtest.h>

namespace media::smartcut {
namespace {

// Pictures in decode order from (presentation time, kind): 'I' an IDR / IRAP key frame, 'C' a
// key frame where a sequence may start but whose leading pictures follow it, '-' any other.
std::vector<PicturePacket> stream(const std::vector<std::pair<int64_t, char>>& pictures) {
    std::vector<PicturePacket> packets;
    int64_t dts = -2;
    for (auto [pts, kind] : pictures) {
        packets.push_back({pts, dts++, 1, kind != '-', kind != '-'});
    }
    return packets;
}

// Groups of four with B pictures, IDR at 0, 4 and 8.
const std::vector<PicturePacket> kClosed = stream({{0, 'I'},
                                                   {3, '-'},
                                                   {1, '-'},
                                                   {2, '-'},
                                                   {4, 'I'},
                                                   {7, '-'},
                                                   {5, '-'},
                                                   {6, '-'},
                                                   {8, 'I'},
                                                   {11, '-'},
                                                   {9, '-'},
                                                   {10, '-'}});
// Open groups: the key frames at 6 and 12 are followed by two pictures shown before them.
const std::vector<PicturePacket> kOpen = stream({{0, 'I'},
                                                 {3, '-'},
                                                 {1, '-'},
                                                 {2, '-'},
                                                 {6, 'C'},
                                                 {4, '-'},
                                                 {5, '-'},
                                                 {9, '-'},
                                                 {7, '-'},
                                                 {8, '-'},
                                                 {12, 'C'},
                                                 {10, '-'},
                                                 {11, '-'},
                                                 {15, '-'},
                                                 {13, '-'},
                                                 {14, '-'}});

TEST(CutPlanTest, CopiesTheWholeGroupsInsideTheRange) {
    const struct {
        const char* name;
        const std::vector<PicturePacket>& pictures;
        int64_t start, end;
        size_t copyFirst, copyLast;
        int64_t copyFrom, copyTo;
    } cases[] = {
        {"across groups", kClosed, 1, 10, 4, 8, 4, 8},
        {"on key frames", kClosed, 4, 8, 4, 8, 4, 8},
        {"whole clip", kClosed, 0, 12, 0, 12, 0, 12},
        {"to the end", kClosed, 3, 40, 4, 12, 4, 40},
        // The copy starts on the open key frame (its leading pictures are re-encoded) and stops
        // before the leading pictures of the next.
        {"open groups", kOpen, 1, 14, 4, 10, 6, 10},
    };
    for (const auto& c : cases) {
        std::optional<CutPlan> plan = planCut(c.pictures, c.start, c.end);
        ASSERT_TRUE(plan) << c.name;
        EXPECT_EQ(plan->copyFirst, c.copyFirst) << c.name;
        EXPECT_EQ(plan->copyLast, c.copyLast) << c.name;
        EXPECT_EQ(plan->copyFrom, c.copyFrom) << c.name;
        EXPECT_EQ(plan->copyTo, c.copyTo) << c.name;
    }
    const std::optional<CutPlan> open = planCut(kOpen, 1, 14);
    EXPECT_FALSE(open->isCopied(kOpen[5]));   // leading picture 4 of the key frame at 6
    EXPECT_EQ(open->copiedCount(kOpen), 4u);  // 6, 7, 8, 9
}

TEST(CutPlanTest, ARangeWithoutAWholeGroupHasNoPlan) {
    EXPECT_FALSE(planCut(kClosed, 5, 7));
    EXPECT_FALSE(planCut(kClosed, 1, 4));
    EXPECT_FALSE(planCut(kOpen, 7, 12));
}

TEST(CutPlanTest, AnEdgeDecodesFromAKeyFrameThatGivesAllItsPictures) {
    EXPECT_EQ(decodeStartFor(kClosed, 9, 11), 8);
    EXPECT_EQ(decodeStartFor(kClosed, 1, 4), 0);
    // Pictures 10 and 11 lead the key frame at 12: decoding starts a group earlier.
    EXPECT_EQ(decodeStartFor(kOpen, 10, 14), 6);
    EXPECT_EQ(decodeStartFor(kOpen, 12, 14), 12);
}

TEST(PictureTimesTest, DecodeTimesPrecedeEachPictureAndRise) {
    // A part reordering by one picture, then one reordering by two.
    const std::vector<int64_t> decodeOrder{0, 2, 1, 3, 7, 5, 4, 6};
    PictureTimes times(decodeOrder, 9);
    ASSERT_TRUE(times.isValid());
    int64_t lastDts = INT64_MIN;
    for (int64_t pts : decodeOrder) {
        const PictureTimes::Slot slot = times.next();
        EXPECT_EQ(slot.pts, pts);
        EXPECT_LE(slot.dts, slot.pts);
        EXPECT_GT(slot.dts, lastDts);
        EXPECT_EQ(slot.duration, pts == 7 ? 2 : 1);  // the last shows until the end
        lastDts = slot.dts;
    }
    EXPECT_FALSE(PictureTimes({0, 1, 1}, 5).isValid());
    EXPECT_FALSE(PictureTimes({0, 6}, 5).isValid());
}

TEST(AvcConfigTest, TakesAPartsParameterSetsUnderIdentifiersOfTheirOwn) {
    // SPS 0 (High, level 4.0) and PPS 0, the High profile's trailer.
    const std::vector<uint8_t> record{1,    0x64, 0, 0x28, 0xff, 0xe1, 0,    5,    0x67, 0x64, 0,
                                      0x28, 0xac, 1, 0,    2,    0x68, 0xee, 0xfd, 0xf8, 0xf8, 0};
    std::optional<AvcConfig> config = AvcConfig::parse(record);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->profileIdc, 100);
    EXPECT_EQ(config->levelIdc, 40);
    EXPECT_EQ(config->lengthSize, 4);
    EXPECT_EQ(config->serialize(), record);
    EXPECT_EQ(config->unusedSetId(), 1);

    const std::vector<uint8_t> sps1{0x67, 0x64, 0, 0x28, 0x40};  // identifier 1
    const std::vector<uint8_t> pps1{0x68, 0x48};                 // PPS 1 of SPS 1
    ASSERT_TRUE(config->addSets({NalUnit(sps1), NalUnit(pps1), NalUnit(sps1)}));
    std::optional<AvcConfig> both = AvcConfig::parse(config->serialize());
    ASSERT_TRUE(both);
    EXPECT_EQ(both->sequenceSets.size(), 2u);
    EXPECT_EQ(both->pictureSets.size(), 2u);
    EXPECT_EQ(both->trailer, (std::vector<uint8_t>{0xfd, 0xf8, 0xf8, 0}));
    EXPECT_EQ(both->unusedSetId(), 2);

    const std::vector<uint8_t> otherSps1{0x67, 0x4d, 0, 0x28, 0x40};
    EXPECT_FALSE(both->addSets({NalUnit(otherSps1)}));
    EXPECT_FALSE(AvcConfig::parse({1, 0x64, 0, 0x28, 0xff, 0xe1, 0, 9, 0x67}));
}

TEST(NalUnitsTest, APictureNothingRefersToHasOnlyUnreferencedSlicesBesideSideInformation) {
    using Units = std::vector<std::vector<uint8_t>>;
    const struct {
        const char* name;
        PictureCodec codec;
        Units units;
        bool unreferenced;
    } rows[] = {
        {"a slice with nal_ref_idc 0", PictureCodec::h264, {{0x01, 0x9e}}, true},
        {"behind a delimiter and supplemental information",
         PictureCodec::h264,
         {{0x09, 0xf0}, {0x06, 0x05, 0x01}, {0x01, 0x9e}, {0x01, 0x9f}, {0x0c, 0xff}},
         true},
        {"a referenced slice", PictureCodec::h264, {{0x21, 0x9a}}, false},
        {"one of its slices referenced", PictureCodec::h264, {{0x01, 0x9e}, {0x41, 0x9a}}, false},
        {"an IDR picture", PictureCodec::h264, {{0x65, 0x88}}, false},
        {"a parameter set beside it", PictureCodec::h264, {{0x68, 0xee}, {0x01, 0x9e}}, false},
        {"a slice data partition", PictureCodec::h264, {{0x02, 0x9e}}, false},
        {"no slice", PictureCodec::h264, {{0x06, 0x05, 0x01}}, false},
        {"HEVC's non-reference trailing picture", PictureCodec::hevc, {{0x00, 0x01, 0xaf}}, false},
    };
    for (const auto& row : rows) {
        std::vector<NalUnit> units;
        for (const std::vector<uint8_t>& unit : row.units) {
            units.emplace_back(unit);
        }
        EXPECT_EQ(isUnreferencedPicture(row.codec, units), row.unreferenced) << row.name;
    }
}

// A clip of makeClip's, 30 fps with sound, in `scratch`.
std::string writeClip(const velora::fixtures::ScratchDir& scratch, double seconds) {
    velora::fixtures::ClipSpec spec;
    spec.durationSeconds = seconds;
    const std::string clip = scratch.file("clip.mp4");
    velora::fixtures::makeClip(clip, spec);
    return clip;
}

TEST(CutCheckTest, AResultMustHoldThePicturesAndTheDurationsOfTheRange) {
    velora::fixtures::ScratchDir scratch;
    const std::string clip = writeClip(scratch, 1.0);
    CutExpectation expected{30, 1.0, 1.0 / 30, 1.0, 1024.0 / 44100};
    std::string why;
    EXPECT_TRUE(meetsExpectation(clip, expected, &why)) << why;

    CutExpectation morePictures = expected;
    morePictures.pictureCount = 31;
    EXPECT_FALSE(meetsExpectation(clip, morePictures, &why));
    EXPECT_EQ(why, "it holds 30 pictures, not 31");
    CutExpectation longer = expected;
    longer.pictureSeconds = 1.1;
    EXPECT_FALSE(meetsExpectation(clip, longer, &why));
    CutExpectation laterSound = expected;
    laterSound.soundEndSeconds = 1.2;
    EXPECT_FALSE(meetsExpectation(clip, laterSound, &why));
}

TEST(SmartCutExportTest, AnExportOfPartOfAClipCopiesItsMiddleAndEncodesBothEndsAtOnce) {
    velora::fixtures::ScratchDir scratch;
    const std::string clip = writeClip(scratch, 3.0);
    auto session = ExportSession::create(Asset::open(clip), ExportPreset::highestQuality);
    ASSERT_TRUE(session);
    session->outputURL = scratch.file("cut.mp4");
    session->timeRange = makeRangeFromStartToEnd(Time(12, 30), Time(69, 30));
    session->cutMethod = CutMethod::smartCut;
    session->exportAsynchronously([] {});
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportStatus::completed) << session->error()->localizedDescription;
    EXPECT_EQ(session->cutMethodUsed(), CutMethod::smartCut);
    const std::vector<velora::fixtures::DecodedFrame> frames =
        velora::fixtures::readVideoFrames(session->outputURL);
    ASSERT_EQ(frames.size(), 57u);
    EXPECT_EQ(frames.front().index, 12);
    EXPECT_EQ(frames.back().index, 68);
}

}  // namespace
}  // namespace media::smartcut
