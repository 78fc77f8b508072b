/*
 * Looks up a filter's kernel in a constant table and runs it over a picture or a band of rows.
 * Both entry points that write to a caller's view check the views, sizes and scale first, then let
 * the filter's behaviour at that scale decide between no output, a plain copy and the kernel. They
 * part ways on shared memory: the whole-picture call saves the source in the workspace when it has
 * to, while the row call refuses, since other bands may be in progress. The overloads that return
 * a new image build on the whole-picture call.
 */
#include "imaging/ApplyFilter.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "imaging/filters/Kernels.h"

namespace imaging {
namespace {

enum class Behaviour {
    copy,           // the original: output = input
    ownPixel,       // reads only the pixel it writes; safe in place
    neighbourhood,  // reads around the pixel it writes; needs a separate destination
    noOutput,       // makes no picture from an image alone
};

// An entry that makes a picture by calculation sets exactly one of the two kernel pointers. For
// copy and noOutput both stay null, so those behaviours must be dealt with before runKernel.
struct KernelEntry {
    FilterId id;
    Behaviour behaviour;
    kernels::Kernel kernel = nullptr;
    kernels::ScaledKernel scaledKernel = nullptr;  // instead of kernel, for sizes in pixels
    // A kernel over a fixed square of full-size pixels: its width.
    int fixedNeighbourhoodPx = 0;
};

// The order must follow FilterId, because kernelEntry uses the id as the index. A scaled kernel
// comes fourth, after an explicit nullptr for the plain one; the 3 at the end of two entries is
// the width of their fixed square.
constexpr std::array<KernelEntry, kFilterCount> kKernels{{
    {FilterId::original, Behaviour::copy, nullptr},
    {FilterId::sharpenLuminance, Behaviour::neighbourhood, nullptr, kernels::sharpenLuminance},
    {FilterId::photoEffectChrome, Behaviour::ownPixel, kernels::photoEffectChrome},
    {FilterId::photoEffectFade, Behaviour::ownPixel, kernels::photoEffectFade},
    {FilterId::photoEffectInstant, Behaviour::ownPixel, kernels::photoEffectInstant},
    {FilterId::photoEffectNoir, Behaviour::ownPixel, kernels::photoEffectNoir},
    {FilterId::photoEffectProcess, Behaviour::ownPixel, kernels::photoEffectProcess},
    {FilterId::photoEffectTonal, Behaviour::ownPixel, kernels::photoEffectTonal},
    {FilterId::photoEffectTransfer, Behaviour::ownPixel, kernels::photoEffectTransfer},
    {FilterId::sepiaTone, Behaviour::ownPixel, kernels::sepiaTone},
    {FilterId::colorClamp, Behaviour::ownPixel, kernels::colorClamp},
    {FilterId::colorInvert, Behaviour::ownPixel, kernels::colorInvert},
    {FilterId::colorMonochrome, Behaviour::ownPixel, kernels::colorMonochrome},
    {FilterId::spotLight, Behaviour::ownPixel, nullptr, kernels::spotLight},
    {FilterId::colorPosterize, Behaviour::ownPixel, kernels::colorPosterize},
    {FilterId::boxBlur, Behaviour::neighbourhood, nullptr, kernels::boxBlur},
    {FilterId::discBlur, Behaviour::neighbourhood, nullptr, kernels::discBlur},
    {FilterId::gaussianBlur, Behaviour::neighbourhood, nullptr, kernels::gaussianBlur},
    // The masked variable blur blurs each pixel by the radius its mask gives there; without a
    // mask image it has no output at all, and the app never gives one.
    {FilterId::maskedVariableBlur, Behaviour::noOutput, nullptr},
    {FilterId::medianFilter, Behaviour::neighbourhood, kernels::medianFilter, nullptr, 3},
    {FilterId::motionBlur, Behaviour::neighbourhood, nullptr, kernels::motionBlur},
    {FilterId::noiseReduction, Behaviour::neighbourhood, kernels::noiseReduction, nullptr, 3},
}};

// Runs at compile time, so a misplaced entry stops the build. A forgotten one does too: with the
// last line gone, the array's final element would be zero-filled, its id would be 0 and not 21,
// and the check would fail there.
constexpr bool indexedById() {
    for (int i = 0; i < kFilterCount; ++i) {
        if (static_cast<int>(kKernels[static_cast<std::size_t>(i)].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(indexedById(), "each kernel sits at the index its FilterId names");

const KernelEntry& kernelEntry(FilterId id) {
    const auto index = static_cast<int>(id);
    // An enum can hold a value outside its named ones after a cast, so the range is tested before
    // indexing.
    if (index < 0 || index >= kFilterCount) {
        throw std::invalid_argument("imaging::applyFilter: no such filter");
    }
    return kKernels[static_cast<std::size_t>(index)];
}

// The bytes from the first pixel of the first row to the last pixel of the last row.
std::uintptr_t firstByte(ConstImageView view) {
    return reinterpret_cast<std::uintptr_t>(view.pixels);
}
// The height must be at least 1, or this would ask for row -1; callers return early for empty
// pictures. Padding after the last row is not counted.
std::uintptr_t endByte(ConstImageView view) {
    return reinterpret_cast<std::uintptr_t>(view.row(view.height - 1) +
                                            std::ptrdiff_t{view.width} * kBytesPerPixel);
}

// Treats each view as one half-open run of bytes, so views that merely touch do not overlap. Two
// views side by side in the same rows of a larger picture do count as overlapping although they
// share no pixel. Addresses are compared as integers because ordering pointers into unrelated
// arrays is unspecified.
bool overlap(ConstImageView a, ConstImageView b) {
    return firstByte(a) < endByte(b) && firstByte(b) < endByte(a);
}

// Sizes are not compared, since both callers have already required them to be equal.
bool samePixels(ConstImageView a, ImageView b) {
    return a.pixels == b.pixels && a.strideBytes == b.strideBytes;
}

void checkPixelScale(double pixelScale) {
    // The test is written as a negated range so that NaN, for which every comparison is false, is
    // rejected as well.
    if (!(pixelScale > 0.0 && pixelScale <= 1.0)) {
        throw std::invalid_argument("imaging::applyFilter: pixel scale outside (0, 1]");
    }
}

// Whether a fixed neighbourhood shrinks, at `pixelScale`, to less than two pixels of the picture:
// what the filter changes over it is then finer than the picture can show, and the picture passes
// as it is.
bool isFinerThanThePicture(const KernelEntry& entry, double pixelScale) {
    // For a width of 3, a scale of 0.5 gives 1.5 pixels and the filter is skipped, while 0.75
    // gives 2.25 and it runs. Entries with width 0 never qualify.
    return entry.fixedNeighbourhoodPx > 0 && entry.fixedNeighbourhoodPx * pixelScale < 2.0;
}

// What the filter does to a picture at `pixelScale`: its kernel, or nothing at all.
Behaviour behaviourAt(const KernelEntry& entry, double pixelScale) {
    return isFinerThanThePicture(entry, pixelScale) ? Behaviour::copy : entry.behaviour;
}

// Call only when behaviourAt gives ownPixel or neighbourhood; otherwise both pointers may be null.
// The pixel scale reaches scaled kernels only.
void runKernel(const KernelEntry& entry, ConstImageView source, ImageView destination,
               RowRange rows, FilterWorkspace& workspace, double pixelScale) {
    if (entry.scaledKernel != nullptr) {
        entry.scaledKernel(source, destination, rows, workspace, pixelScale);
    } else {
        entry.kernel(source, destination, rows, workspace);
    }
}

}  // namespace

FilterStatus applyFilter(FilterId id, ConstImageView source, ImageView destination,
                         FilterWorkspace& workspace, double pixelScale) {
    if (!isWellFormed(source) || !isWellFormed(destination)) {
        throw std::invalid_argument("imaging::applyFilter: malformed view");
    }
    if (source.width != destination.width || source.height != destination.height) {
        throw std::invalid_argument("imaging::applyFilter: source and destination sizes differ");
    }
    checkPixelScale(pixelScale);
    const KernelEntry& entry = kernelEntry(id);
    const Behaviour behaviour = behaviourAt(entry, pixelScale);
    // This comes before the test for an empty picture, so a filter without output reports noOutput
    // at any size.
    if (behaviour == Behaviour::noOutput) {
        return FilterStatus::noOutput;
    }
    // Besides saving work, this keeps the overlap test below from asking for the last row of a
    // picture that has none.
    if (source.width == 0 || source.height == 0) {
        return FilterStatus::filtered;
    }
    const RowRange all{0, source.height};
    // Identical views need no saved copy when each pixel depends on itself alone. A neighbourhood
    // filter falls through to the overlap branch, because it would otherwise read neighbours it
    // had already changed.
    if (samePixels(source, destination)) {
        if (behaviour == Behaviour::copy) {
            return FilterStatus::filtered;
        }
        if (behaviour == Behaviour::ownPixel) {
            runKernel(entry, source, destination, all, workspace, pixelScale);
            return FilterStatus::filtered;
        }
    }
    if (overlap(source, destination)) {
        // Keep the input readable while the output overwrites it.
        const std::ptrdiff_t stride = std::ptrdiff_t{source.width} * kBytesPerPixel;
        // The saved source has to last until the kernel finishes, and another request for this
        // slot of bytes would end its validity. Kernels run from here must therefore leave the
        // third byte slot alone.
        std::span<std::uint8_t> copy = workspace.bytes(
            FilterWorkspace::Slot::third, static_cast<std::size_t>(stride * source.height));
        ImageView copyView{copy.data(), source.width, source.height, stride};
        copyPixels(source, copyView);
        source = copyView;
    }
    // Even a plain copy goes through the saved source when the views partly overlap, because
    // writing one row could destroy a source row not yet copied.
    if (behaviour == Behaviour::copy) {
        copyPixels(source, destination);
        return FilterStatus::filtered;
    }
    runKernel(entry, source, destination, all, workspace, pixelScale);
    return FilterStatus::filtered;
}

bool isSizeDependent(FilterId id) {
    const KernelEntry& entry = kernelEntry(id);
    return entry.scaledKernel != nullptr || entry.fixedNeighbourhoodPx > 0;
}

bool readsOnlyItsOwnPixel(FilterId id) {
    // Uses the table's behaviour and not the one at a given scale, so the answer for a filter
    // never varies. The median filter is refused in place even at a scale where it would only
    // copy.
    const Behaviour behaviour = kernelEntry(id).behaviour;
    return behaviour == Behaviour::copy || behaviour == Behaviour::ownPixel;
}

FilterStatus applyFilterToRows(FilterId id, ConstImageView source, ImageView destination,
                               RowRange rows, FilterWorkspace& workspace, double pixelScale) {
    if (!isWellFormed(source) || !isWellFormed(destination)) {
        throw std::invalid_argument("imaging::applyFilterToRows: malformed view");
    }
    if (source.width != destination.width || source.height != destination.height) {
        throw std::invalid_argument(
            "imaging::applyFilterToRows: source and destination sizes differ");
    }
    if (rows.first < 0 || rows.first > rows.end || rows.end > source.height) {
        throw std::invalid_argument("imaging::applyFilterToRows: rows outside the picture");
    }
    checkPixelScale(pixelScale);
    const KernelEntry& entry = kernelEntry(id);
    const Behaviour behaviour = behaviourAt(entry, pixelScale);
    if (behaviour == Behaviour::noOutput) {
        return FilterStatus::noOutput;
    }
    if (source.width == 0 || rows.count() == 0) {
        return FilterStatus::filtered;
    }
    const bool inPlace = samePixels(source, destination);
    // Overlap is judged on the whole pictures, not just on these rows, since a kernel may read
    // source rows beyond its band that another thread is writing.
    if (overlap(source, destination) && !(inPlace && readsOnlyItsOwnPixel(id))) {
        throw std::invalid_argument("imaging::applyFilterToRows: source and destination overlap");
    }
    if (behaviour == Behaviour::copy) {
        // In place, only the original filter gets this far with copy behaviour, and its pixels are
        // already where they belong.
        if (!inPlace) {
            copyPixels(bandOf(source, rows), bandOf(destination, rows));
        }
        return FilterStatus::filtered;
    }
    // The kernel receives the full views along with the rows, so that it can read neighbours
    // across the band's edges; cutting the views down would leave seams between bands.
    runKernel(entry, source, destination, rows, workspace, pixelScale);
    return FilterStatus::filtered;
}

FilterResult applyFilter(FilterId id, ConstImageView source) {
    if (!isWellFormed(source)) {
        throw std::invalid_argument("imaging::applyFilter: malformed view");
    }
    Image output(source.width, source.height);
    FilterWorkspace workspace;
    // The output is freshly allocated and cannot overlap the source. When there is no output the
    // blank image is dropped, which keeps the rule that an image is present exactly when the
    // status is filtered.
    if (applyFilter(id, source, output.view(), workspace) == FilterStatus::noOutput) {
        return {FilterStatus::noOutput, std::nullopt};
    }
    return {FilterStatus::filtered, std::move(output)};
}

FilterResult applyFilter(std::string_view name, ConstImageView source) {
    const std::optional<FilterId> id = findFilter(name);
    // An unknown name is reported through the status, whereas an id outside the table throws.
    if (!id) {
        return {FilterStatus::unknownName, std::nullopt};
    }
    return applyFilter(*id, source);
}

}  // namespace imaging
