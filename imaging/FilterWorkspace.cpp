/*
 * Hands out scratch arrays from vectors that grow on demand and never shrink, one vector for each
 * pair of element type and slot. Requests that differ in type or slot therefore never share
 * memory.
 */
#include "imaging/FilterWorkspace.h"

namespace imaging {
namespace {

template <typename T>
std::span<T> grown(std::vector<T>& storage, std::size_t count) {
    // After a request for 100, one for 40 gets the same memory with old values still in it;
    // growing may move the storage and leave earlier spans dangling.
    if (storage.size() < count) {
        storage.resize(count);
    }
    return {storage.data(), count};
}

}  // namespace

std::span<float> FilterWorkspace::floats(Slot slot, std::size_t count) {
    return grown(floats_[static_cast<std::size_t>(slot)], count);
}

std::span<std::uint32_t> FilterWorkspace::words(Slot slot, std::size_t count) {
    return grown(words_[static_cast<std::size_t>(slot)], count);
}

std::span<std::uint16_t> FilterWorkspace::halfwords(Slot slot, std::size_t count) {
    return grown(halfwords_[static_cast<std::size_t>(slot)], count);
}

std::span<std::uint8_t> FilterWorkspace::bytes(Slot slot, std::size_t count) {
    return grown(bytes_[static_cast<std::size_t>(slot)], count);
}

}  // namespace imaging
