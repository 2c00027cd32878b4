/*
 * Works out the new Left and Top of the video window's two subtitle boxes. Place centres each box
 * across the window, sets it on the top edge of the control bar, stacks or lifts the second box by
 * the mode, and passes each result through MoveTo so that only the coordinates that change come
 * back.
 */
#include "media/SubtitlesPlacement.h"

#include <cmath>

namespace SubtitlesPlacement {

namespace {

void MoveTo(Moves& moves, const Input& in, int box, qint32 left, qint32 top) {
    if (in.top[box] != top)
        moves.top[box] = top;
    if (in.left[box] != left)
        moves.left[box] = left;
}

} // namespace

Moves Place(const Input& in) {
    Moves moves;
    if (in.minimised || (!in.shown[0] && !in.shown[1]))
        return moves;
    // 32 bits: a tall video area must not wrap around.
    const qint32 bottom = qint32(std::lround(double(in.scaleHeight) - in.containerHeight));
    qint32 left[2];
    qint32 bottomTop[2];
    for (int i : {0, 1}) {
        // Rounded down, so an odd half width leans left: scaleWidth 9000 and width 3001 give
        // floor(4500 - 1500.5) = 2999.
        left[i] = qint32(std::floor(in.scaleWidth / 2.0 - in.width[i] / 2.0));
        bottomTop[i] = bottom - in.height[i];
    }
    // With one track shown, its box sits at the bottom whatever the mode, and the hidden box never
    // moves.
    if (in.shown[0] != in.shown[1]) {
        const int box = in.shown[0] ? 0 : 1;
        if (in.hasCue[box])
            MoveTo(moves, in, box, left[box], bottomTop[box]);
        return moves;
    }
    if (in.mode != 0 && in.mode != 1)
        return moves;
    if (in.hasCue[0])
        MoveTo(moves, in, 0, left[0], bottomTop[0]);
    if (in.hasCue[1]) {
        // Mode 1 puts box 1 at the top edge; mode 0 stacks it above box 0 by box 0's height plus
        // StackGap, or sets it alone at the bottom while track 0 has no cue.
        qint32 top = 0;
        if (in.mode == 0)
            top = in.hasCue[0] ? bottomTop[1] - in.height[0] - StackGap : bottomTop[1];
        MoveTo(moves, in, 1, left[1], top);
    }
    return moves;
}

} // namespace SubtitlesPlacement
