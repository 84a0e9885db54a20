// Ring tunnel values that depend only on the beat or the group.
#pragma once

namespace scenes {

// Overall band brightness f: fades out at the section ends, dark over 398-400.
double ringTunnelBrightness(double beat);
// Segments of the first band of group 0..9 (7, 7, 8, 9, 9, 9, 9, 10, 10, 9).
int ringFirstBandSegments(int group);
// Segments of the second and third band of every group, 3..11.
int ringSharedSegments(double beat);
// The fade q of band index i: 1 at the start of every beat (the band is then
// invisible), falling within the beat; opacity goes with 1 - q.
double ringFade(double beat, int i);

} // namespace scenes
