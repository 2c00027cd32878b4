#pragma once

// The forward DCT of the JPEG encoder: the floating-point AAN algorithm, in place on one 8 x 8 block
// in natural order, first down the columns and then along the rows, every value in single precision.
// The outputs are not normalised: JpegTables::Divisors carries the scaling.
namespace JpegDct {

void Forward(float* block);

} // namespace JpegDct
