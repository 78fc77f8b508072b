#pragma once
// The NAL units of H.264 and HEVC samples: splitting a sample (length-prefixed, as MP4 and
// Matroska store them) or an encoder's start-code stream into units, telling key pictures apart,
// and writing units back as a length-prefixed sample. Any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace media::smartcut {

enum class PictureCodec { h264, hevc };

using NalUnit = std::span<const uint8_t>;

// The units of a sample whose units each follow a big-endian length of `lengthSize` bytes;
// nothing when the lengths do not add up to the sample.
std::optional<std::vector<NalUnit>> splitLengthPrefixed(std::span<const uint8_t> sample,
                                                        int lengthSize);
// The units of a stream whose units each follow a 00 00 01 start code.
std::vector<NalUnit> splitStartCodes(std::span<const uint8_t> stream);
// The units written one after the other, each after a big-endian length of `lengthSize` bytes.
std::vector<uint8_t> joinLengthPrefixed(const std::vector<NalUnit>& units, int lengthSize);

int nalType(PictureCodec codec, NalUnit unit);
// Whether decoding may start afresh at a sample holding these units, with new parameter sets:
// an H.264 IDR picture, an HEVC random-access (IRAP) picture.
bool startsFreshSequence(PictureCodec codec, const std::vector<NalUnit>& units);

// Whether a sample holding these units is a picture that no other picture refers to, so that a
// decoder may pass over it when it is not to be shown: H.264 slices all with nal_ref_idc 0 and
// nothing beside them but supplemental information, delimiters and filler. Always false for HEVC,
// whose non-reference types still serve pictures of higher temporal layers.
bool isUnreferencedPicture(PictureCodec codec, const std::vector<NalUnit>& units);
// The same for a length-prefixed sample; false when its lengths do not add up.
bool isUnreferencedSample(PictureCodec codec, std::span<const uint8_t> sample, int lengthSize);

// The leading unsigned Exp-Golomb number of `payload` (emulation prevention bytes removed), read
// from bit `bitOffset` on; nothing when the unit ends first.
std::optional<uint32_t> readUnsignedExpGolomb(NalUnit payload, size_t bitOffset);

}  // namespace media::smartcut
