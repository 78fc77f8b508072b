#pragma once
// Scratch memory that filters reuse from one call to the next, so that filtering a stream of frames
// does not allocate per frame. It grows to the largest picture seen and keeps no pixels a caller
// could rely on. One workspace per thread: filters running at once need one each.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

class FilterWorkspace {
  public:
    // Which of the independent scratch arrays of one element type a filter wants.
    enum class Slot { first, second, third };

    // An array of `count` elements, valid until the next request for the same type and slot.
    // Its contents are unspecified.
    std::span<float> floats(Slot slot, std::size_t count);
    std::span<std::uint32_t> words(Slot slot, std::size_t count);
    std::span<std::uint16_t> halfwords(Slot slot, std::size_t count);
    std::span<std::uint8_t> bytes(Slot slot, std::size_t count);

  private:
    static constexpr std::size_t kSlots = 3;
    std::vector<float> floats_[kSlots];
    std::vector<std::uint32_t> words_[kSlots];
    std::vector<std::uint16_t> halfwords_[kSlots];
    std::vector<std::uint8_t> bytes_[kSlots];
};

}  // namespace imaging
