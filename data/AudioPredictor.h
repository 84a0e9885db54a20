// The multimedia mode's adaptive linear predictor: each channel's bytes are coded
// as corrections to a prediction from its recent deltas.
#pragma once

#include <cstdint>

struct AudioChannel {
    int32_t k1, k2, k3, k4, k5; // prediction weights, -17..16, adapted every 32 bytes
    int32_t d1, d2, d3, d4;     // recent deltas and their differences
    int32_t lastDelta;          // last byte-to-byte difference, as a signed byte
    uint32_t dif[11];           // error sums of the eleven candidate adjustments
    uint32_t byteCount;         // bytes decoded in this channel
    int32_t lastValue;          // last value produced, full width
};

// The byte that `delta` (a decoded symbol 0..255) gives in `channel`; channelDelta is
// the last delta of any channel and is updated.
uint8_t decodeAudio(AudioChannel& channel, int32_t& channelDelta, uint32_t delta);
