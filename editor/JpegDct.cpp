/*
 * Computes the 8 x 8 forward DCT as two passes of the same 8-point butterfly network: Forward runs
 * Pass down every column, with stride 8, and then along every row, with stride 1. Each pass reads
 * all eight inputs before it writes any output, so it works in place. Inside Pass, the even half
 * sets outputs 0, 2, 4 and 6 from the sums, and the odd half sets 1, 3, 5 and 7 from the
 * differences.
 */
#include "editor/JpegDct.h"

namespace JpegDct {
namespace {

constexpr float kC4 = 0.707106781186548f; // cos(4 pi / 16)
constexpr float kC6 = 0.382683432365091f; // cos(6 pi / 16)
constexpr float kR2 = 0.541196100146196f; // cos(2 pi / 16) - cos(6 pi / 16)
constexpr float kR6 = 1.30656296487638f;  // cos(2 pi / 16) + cos(6 pi / 16)

// One 8-point pass over the values d[0], d[step], ..., d[7 step].
inline void Pass(float* d, int step) {
    const float tmp0 = d[0] + d[7 * step], tmp7 = d[0] - d[7 * step];
    const float tmp1 = d[step] + d[6 * step], tmp6 = d[step] - d[6 * step];
    const float tmp2 = d[2 * step] + d[5 * step], tmp5 = d[2 * step] - d[5 * step];
    const float tmp3 = d[3 * step] + d[4 * step], tmp4 = d[3 * step] - d[4 * step];

    // Even part.
    float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    d[0] = tmp10 + tmp11;
    d[4 * step] = tmp10 - tmp11;
    const float z1 = (tmp12 + tmp13) * kC4;
    d[2 * step] = tmp13 + z1;
    d[6 * step] = tmp13 - z1;

    // Odd part.
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    // z5 is shared by z2 and z4, so the rotation of tmp10 and tmp12 takes three multiplies instead
    // of four.
    const float z5 = (tmp10 - tmp12) * kC6;
    const float z2 = kR2 * tmp10 + z5;
    const float z4 = kR6 * tmp12 + z5;
    const float z3 = tmp11 * kC4;
    const float z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5 * step] = z13 + z2;
    d[3 * step] = z13 - z2;
    d[step] = z11 + z4;
    d[7 * step] = z11 - z4;
}

} // namespace

void Forward(float* block) {
    // The columns are transformed first, so the row pass works on column results.
    for (int column = 0; column < 8; ++column)
        Pass(block + column, 8);
    for (int row = 0; row < 8; ++row)
        Pass(block + row * 8, 1);
}

} // namespace JpegDct
