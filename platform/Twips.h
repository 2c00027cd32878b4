#pragma once

// Layout values are kept in twips; drawing needs pixels. 15 twips a pixel at 96 dpi,
// rounded to the nearest pixel with ties to even; Qt's high-DPI scaling does the rest.
namespace platform::Twips {

constexpr int TwipsPerPixelX = 15;
constexpr int TwipsPerPixelY = 15;

long long RoundHalfEven(double value);
int ToPixelsX(double twips);
int ToPixelsY(double twips);
double FromPixelsX(double pixels);
double FromPixelsY(double pixels);

} // namespace platform::Twips
