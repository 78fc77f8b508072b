#pragma once
// RGBA pictures: 8 bits per channel, channels interleaved R, G, B, A, rows top to bottom in memory,
// colour not premultiplied by alpha. ImageView and ConstImageView borrow memory someone else owns
// (a decoded frame, a bitmap); Image owns its pixels. Plain data: any thread, one writer at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

inline constexpr int kBytesPerPixel = 4;

// A writable window on pixels owned elsewhere; the owner keeps them alive while the view is used.
struct ImageView {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t strideBytes = 0;  // from one row's start to the next; at least 4 × width

    std::uint8_t* row(int y) const { return pixels + y * strideBytes; }
};

// A read-only window on pixels owned elsewhere.
struct ConstImageView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t strideBytes = 0;

    ConstImageView() = default;
    ConstImageView(const std::uint8_t* pixels_, int width_, int height_, std::ptrdiff_t stride)
        : pixels(pixels_), width(width_), height(height_), strideBytes(stride) {}
    ConstImageView(const ImageView& view)  // NOLINT(google-explicit-constructor): views narrow
        : ConstImageView(view.pixels, view.width, view.height, view.strideBytes) {}

    const std::uint8_t* row(int y) const { return pixels + y * strideBytes; }
};

// Rows [first, end) of a picture: the band of it a filter call writes.
struct RowRange {
    int first = 0;
    int end = 0;

    int count() const { return end - first; }
};

// True when the view's size and stride describe memory a filter may walk: width and height not
// negative, stride at least one row of pixels, and pixels present unless the picture is empty.
bool isWellFormed(ConstImageView view);

// A picture that owns its pixels, rows packed (stride = 4 × width). Copies are deep.
class Image {
  public:
    Image() = default;
    // Transparent black pixels. Throws std::invalid_argument for a negative size.
    Image(int width, int height);
    // A packed copy of any view.
    static Image copyOf(ConstImageView source);

    int width() const { return width_; }
    int height() const { return height_; }
    std::ptrdiff_t strideBytes() const { return std::ptrdiff_t{width_} * kBytesPerPixel; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    std::uint8_t* row(int y) { return pixels_.data() + y * strideBytes(); }
    const std::uint8_t* row(int y) const { return pixels_.data() + y * strideBytes(); }

    ImageView view() { return {pixels_.data(), width_, height_, strideBytes()}; }
    ConstImageView view() const { return {pixels_.data(), width_, height_, strideBytes()}; }
    operator ConstImageView() const { return view(); }  // NOLINT(google-explicit-constructor)

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Copies the pixels of `source` into `destination`, which must have the same size.
void copyPixels(ConstImageView source, ImageView destination);

// The rows `rows` of a view, as a view of their own (rows within the view's).
ImageView bandOf(ImageView view, RowRange rows);
ConstImageView bandOf(ConstImageView view, RowRange rows);

}  // namespace imaging
