#pragma once
// The filter kernels behind applyFilter, one per platform filter, each with that filter's default
// parameters built in. A kernel writes every pixel of `rows` of `destination`, which has the
// source's size and never overlaps it (applyFilter sees to both); it may read any row of the
// source, so bands of one picture can be filtered at once, each with its own workspace. Scratch
// memory comes from the workspace; bytes slot `third` is applyFilter's own and no kernel uses it.
#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"

namespace imaging::kernels {

using Kernel = void (*)(ConstImageView source, ImageView destination, RowRange rows,
                        FilterWorkspace& workspace);
// The kernels whose parameters are lengths or positions in pixels take the picture's scale: the
// picture's size over the size those parameters are meant for (0 < pixelScale <= 1). A picture
// scaled down by s and filtered with pixelScale s looks like the full-size result scaled down.
using ScaledKernel = void (*)(ConstImageView source, ImageView destination, RowRange rows,
                              FilterWorkspace& workspace, double pixelScale);

// Each reads only the pixel it writes, so it may run with destination == source.
void photoEffectChrome(ConstImageView source, ImageView destination, RowRange rows,
                       FilterWorkspace& workspace);
void photoEffectFade(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace& workspace);
void photoEffectInstant(ConstImageView source, ImageView destination, RowRange rows,
                        FilterWorkspace& workspace);
void photoEffectNoir(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace& workspace);
void photoEffectProcess(ConstImageView source, ImageView destination, RowRange rows,
                        FilterWorkspace& workspace);
void photoEffectTonal(ConstImageView source, ImageView destination, RowRange rows,
                      FilterWorkspace& workspace);
void photoEffectTransfer(ConstImageView source, ImageView destination, RowRange rows,
                         FilterWorkspace& workspace);
void sepiaTone(ConstImageView source, ImageView destination, RowRange rows,
               FilterWorkspace& workspace);
void colorClamp(ConstImageView source, ImageView destination, RowRange rows,
                FilterWorkspace& workspace);
void colorInvert(ConstImageView source, ImageView destination, RowRange rows,
                 FilterWorkspace& workspace);
void colorMonochrome(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace& workspace);
void spotLight(ConstImageView source, ImageView destination, RowRange rows,
               FilterWorkspace& workspace, double pixelScale);
void colorPosterize(ConstImageView source, ImageView destination, RowRange rows,
                    FilterWorkspace& workspace);

// Each reads a neighbourhood of the pixel it writes.
void sharpenLuminance(ConstImageView source, ImageView destination, RowRange rows,
                      FilterWorkspace& workspace, double pixelScale);
void boxBlur(ConstImageView source, ImageView destination, RowRange rows,
             FilterWorkspace& workspace, double pixelScale);
void discBlur(ConstImageView source, ImageView destination, RowRange rows,
              FilterWorkspace& workspace, double pixelScale);
void gaussianBlur(ConstImageView source, ImageView destination, RowRange rows,
                  FilterWorkspace& workspace, double pixelScale);
void medianFilter(ConstImageView source, ImageView destination, RowRange rows,
                  FilterWorkspace& workspace);
void motionBlur(ConstImageView source, ImageView destination, RowRange rows,
                FilterWorkspace& workspace, double pixelScale);
void noiseReduction(ConstImageView source, ImageView destination, RowRange rows,
                    FilterWorkspace& workspace);

}  // namespace imaging::kernels
