#pragma once

#include "controls/OList.h"
#include "controls/Picture.h"

// Turns a bitmap picture into an 8-bit palettised copy: a grey copy with lightened middle tones
// (the disabled look of an icon), or a copy reduced to at most MaxColors colours.
// The result is an indexed 8-bit bitmap picture with rows padded to 4 bytes; failures give none.
class Palettize {
public:
    // Grey = (red + green + blue) / 3, truncated; 90 to 235 are lightened by 20.
    Picture Gray8Picture(const Picture& Original);
    // MaxColors must be 32 to 256.
    Picture Color8Picture(const Picture& Original, qint16 MaxColors);

private:
    OList m_list;
};
