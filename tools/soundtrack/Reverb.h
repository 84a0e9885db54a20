// A small stereo room for the send bus: parallel combs into series all-passes.
#pragma once

#include <vector>

// Replaces the send bus with the room's answer to it.
void reverberate(std::vector<float>& left, std::vector<float>& right);
