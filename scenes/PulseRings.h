// Pulse-ring brightness: the gate at the section ends and the rhythm cut of 160-192.
#pragma once

namespace scenes {

// Band brightness br for the call's brightness argument at this beat.
double pulseRingsBrightness(double beat, double brightness);

} // namespace scenes
