// The sample table read alone (without a decoder unless the packets leave the times to it) is
// the reader's own, sample for sample: for clips in every container, with B pictures, at a
// variable frame rate, starting late, and for AVI's MPEG-4 B pictures, whose packets carry no
// presentation time.

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/Asset.h"
#include "media/SampleReader.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace media {
namespace {

using velora::fixtures::ClipSpec;
using velora::fixtures::Container;

void expectSameTable(const std::string& clip) {
    std::shared_ptr<const Asset> asset = Asset::open(clip);
    ASSERT_TRUE(asset);
    const int stream = asset->tracksWithMediaType(MediaType::video).front().streamIndex;
    std::unique_ptr<SampleReader> reader = SampleReader::open(clip, stream);
    ASSERT_TRUE(reader);
    MediaError error;
    const std::optional<std::vector<SampleInfo>> table =
        SampleReader::readTable(clip, stream, &error);
    ASSERT_TRUE(table) << error.localizedDescription;
    const std::vector<SampleInfo>& samples = reader->samples();
    ASSERT_EQ(table->size(), samples.size());
    ASSERT_FALSE(samples.empty());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ((*table)[i].presentationTime, samples[i].presentationTime) << "sample " << i;
        EXPECT_EQ((*table)[i].decodeTime, samples[i].decodeTime) << "sample " << i;
        EXPECT_EQ((*table)[i].duration, samples[i].duration) << "sample " << i;
        EXPECT_EQ((*table)[i].isKeyFrame, samples[i].isKeyFrame) << "sample " << i;
    }
}

TEST(SampleTableTest, TheTableReadAloneIsTheReadersOwn) {
    const struct {
        const char* name;
        void (*change)(ClipSpec&);
    } rows[] = {
        {"mp4", [](ClipSpec&) {}},
        {"mov", [](ClipSpec& s) { s.container = Container::Mov; }},
        {"mkv", [](ClipSpec& s) { s.container = Container::Mkv; }},
        {"variable frame rate", [](ClipSpec& s) { s.variableFrameRate = true; }},
        {"starting late", [](ClipSpec& s) { s.startOffsetSeconds = 1.5; }},
    };
    velora::fixtures::ScratchDir scratch;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ClipSpec spec;
        spec.durationSeconds = 1.0;
        row.change(spec);
        const std::string clip =
            scratch.file(std::string("clip.") + velora::fixtures::nameOf(spec.container));
        velora::fixtures::makeClip(clip, spec);
        expectSameTable(clip);
    }
}

TEST(SampleTableTest, PacketsWithoutPresentationTimesTakeTheDecodersTimes) {
    velora::fixtures::ScratchDir scratch;
    const std::string clip = scratch.file("clip.avi");
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=30:duration=1 "
        "-c:v mpeg4 -bf 2 '" +
        clip + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expectSameTable(clip);
}

}  // namespace
}  // namespace media
