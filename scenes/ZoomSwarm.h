// Zoom-swarm values: which copies are drawn at a time, and which look a beat takes.
#pragma once

namespace scenes {

// Copy indices first .. end - 1 drawn at show time ms.
struct SwarmWindow {
    int first;
    int end;
};

enum class SwarmLook { lit, envMap, envMapAlt };

SwarmWindow swarmCopyWindow(int ms);
SwarmLook swarmLook(double beat);
// Extra uniform scales of every copy: 1.5 in most beats, and a shrink to nothing
// over beats 190-192.
struct SwarmCopyScale {
    bool enlarged;   // glScalef(1.5, 1.5, 1.5)
    bool shrinking;  // then glScalef(shrink, shrink, shrink)
    float shrink;
};

SwarmCopyScale swarmCopyScale(double beat);

} // namespace scenes
