#pragma once

#include <QtGlobal>
#include <array>

// The fixed tables of the JPEG encoder: the zig-zag order, the example quantisation tables and
// their scaling by quality, and the divisors that fold the forward DCT's scaling into quantisation.
namespace JpegTables {

using Table = std::array<quint16, 64>;
using DivisorTable = std::array<float, 64>;

// For each natural position (row x 8 + column) of a block, its index in zig-zag order.
const std::array<quint8, 64>& ZigZag();

// The example luminance and chrominance quantisation tables, in zig-zag order.
const Table& LuminanceBase();
const Table& ChrominanceBase();

// s(k) = 1 / (2 sqrt 2 a(k)), a(0) = 1, a(k) = sqrt 2 cos(k pi / 16): the scaling of the DCT's outputs.
extern const double ScaleFactors[8];

// The base table scaled for a quality of 1 to 100: scale 5000 / q below 50, else 200 - 2q; each entry
// (base x scale + 50) / 100. Both divisions round to nearest, halves to even; entries are kept in 1..255.
Table Scaled(const Table& base, qint32 quality);

// For each zig-zag index of natural position (r, c): s(r) s(c) / entry, the factor that turns a DCT
// output into a quantised value.
DivisorTable Divisors(const Table& table);

} // namespace JpegTables
