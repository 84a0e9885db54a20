// The show's kinds of frame, found by walking its schedule, each drawn once unseen
// before the first frame, so that no shader program, display list or driver state
// is first made in the middle of the show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DemoScene;

// What makes a frame need code of its own: its calls' operations and layers in
// order, the programs its summed overlays take and how its flashes are drawn. Frames of one shape draw with the same programs
// and the same GL state, so a driver that compiles per state compiles nothing new.
std::string frameShape(const DemoScene& scene, int32_t ms);

// The first show time of each shape among every millisecond from firstMs to lastMs
// whose frame does not end the show, in time order.
std::vector<int32_t> frameShapeTimes(const DemoScene& scene, int32_t firstMs, int32_t lastMs);

// Draws one frame of each shape into the back buffer, clipped to one pixel and
// never presented, a frame a step so a caller can keep its window answering. At the
// end the GL state and the freeze copy are as they were, so the show's pictures do
// not change.
class FramePreparation {
public:
    FramePreparation(DemoScene& scene, int32_t firstMs, int32_t lastMs);
    ~FramePreparation();
    FramePreparation(const FramePreparation&) = delete;
    FramePreparation& operator=(const FramePreparation&) = delete;

    // Draws the next frame; false once every one is drawn and the state put back.
    bool step();
    // All of them, then the state put back.
    void run();
    int frames() const { return int(times.size()); }

private:
    void begin();
    void end();

    DemoScene& scene;
    std::vector<int32_t> times;
    size_t next = 0;
    bool begun = false, ended = false;
    std::vector<float> matrices; // modelview, projection and each unit's texture matrix
    int units = 1;
    int program = 0;
};
