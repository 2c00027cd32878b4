/*
 * Converts layout twips to pixels by dividing by 15 and rounding, and pixels back to twips by
 * multiplying by 15.
 */
#include "platform/Twips.h"

#include <cmath>

namespace platform::Twips {

// nearbyint uses the default ties-to-even rounding: 337.5 twips becomes 22.5 pixels, which rounds
// to 22.
long long RoundHalfEven(double value) {
    return static_cast<long long>(std::nearbyint(value));
}

int ToPixelsX(double twips) {
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelX));
}
int ToPixelsY(double twips) {
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelY));
}
double FromPixelsX(double pixels) {
    return pixels * TwipsPerPixelX;
}
double FromPixelsY(double pixels) {
    return pixels * TwipsPerPixelY;
}

} // namespace platform::Twips
