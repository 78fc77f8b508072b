// CIColorMonochrome with its default colour (0.6, 0.45, 0.3) and intensity 1.0: each pixel's luma
// is laid onto the colour with an overlay blend, per channel
//     out = 2·L·c                  where L < 0.5
//     out = 1 − 2·(1 − L)·(1 − c)  elsewhere,
// so black stays black, white stays white, mid-grey becomes the colour itself, and every output
// has the colour's hue (its three channels keep the colour's order and spacing). Alpha passes
// through.
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/LumaLook.h"
#include "imaging/filters/PixelLoop.h"
#include "imaging/filters/PlaneKernels.h"
#include "imaging/filters/ToneCurve.h"

namespace imaging::kernels {
namespace {

struct MonochromeTables {
    ToneTable red, green, blue;  // indexed by luma
};

ToneTable overlayOnto(double colour) {
    return tableOf([colour](double luma) {
        return luma < 0.5 ? 2.0 * luma * colour : 1.0 - 2.0 * (1.0 - luma) * (1.0 - colour);
    });
}

const MonochromeTables& tables() {
    static const MonochromeTables t{overlayOnto(0.6), overlayOnto(0.45), overlayOnto(0.3)};
    return t;
}

}  // namespace

void colorMonochrome(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace&) {
    const MonochromeTables& t = tables();
    forEachPixel(source, destination, rows,
                 [&t](const std::uint8_t* in, std::uint8_t* out, int, int) {
                     const auto level = static_cast<std::size_t>(luma(in));
                     out[0] = t.red[level];
                     out[1] = t.green[level];
                     out[2] = t.blue[level];
                     out[3] = in[3];
                 });
}

void colorMonochromePlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace) {
    const MonochromeTables& t = tables();
    applyLumaLookToPlanes(t.red, t.green, t.blue, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
