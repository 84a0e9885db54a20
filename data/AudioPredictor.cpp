// Prediction, correction and weight adaptation of one multimedia channel.
#include "data/AudioPredictor.h"

#include <cstdlib>
#include <cstring>

namespace {

// Rebuilds a byte from its coded correction by predicting it from the channel's last value and
// recent deltas, and sums how a small change of each weight would have fared. After every 32 bytes
// the smallest sum moves at most one weight by one, and the sums restart. AudioLane carries the
// same state in vector form: fits must hold before load, and store puts the state back.
uint32_t absolute(int32_t x) { return uint32_t(std::abs(x)); }

// Moves the weight that the smallest of the eleven error sums points at.
void adaptWeights(const uint32_t (&dif)[11], int32_t (&k)[5])
{
    int best = 0;
    for (int i = 1; i < 11; ++i)
        if (dif[i] < dif[best])
            best = i;
    // Index 0 is the error with the weights as they are, and ties keep the lower index, so a
    // weight moves only when a change did strictly better.
    if (best == 0)
        return;
    // Two indexes share each weight, the odd one lowering it and the even one raising it: 7 and 8
    // both pick k[3].
    int32_t& w = k[(best - 1) / 2];
    if (best % 2 == 1) {
        if (w >= -16)
            --w;
    } else if (w < 16) {
        ++w;
    }
}

} // namespace

uint8_t decodeAudio(AudioChannel& v, int32_t& channelDelta, uint32_t delta)
{
    v.byteCount += 1;
    v.d4 = v.d3;
    v.d3 = v.d2;
    v.d2 = v.lastDelta - v.d1;
    v.d1 = v.lastDelta;

    int32_t p = 8 * v.lastValue + v.k1 * v.d1 + v.k2 * v.d2 + v.k3 * v.d3 + v.k4 * v.d4 +
                v.k5 * channelDelta;
    int32_t predicted = (p >> 3) & 0xFF;
    // May leave the byte range: predicted 10 and delta 250 give -240, which is returned as 16.
    int32_t value = predicted - int32_t(delta);

    int32_t e = int32_t(int8_t(uint8_t(delta))) * 8;
    v.dif[0] += absolute(e);
    v.dif[1] += absolute(e - v.d1);
    v.dif[2] += absolute(e + v.d1);
    v.dif[3] += absolute(e - v.d2);
    v.dif[4] += absolute(e + v.d2);
    v.dif[5] += absolute(e - v.d3);
    v.dif[6] += absolute(e + v.d3);
    v.dif[7] += absolute(e - v.d4);
    v.dif[8] += absolute(e + v.d4);
    v.dif[9] += absolute(e - channelDelta);
    v.dif[10] += absolute(e + channelDelta);

    v.lastDelta = channelDelta = int8_t(uint8_t(value - v.lastValue));
    v.lastValue = value;

    if (v.byteCount % 32 == 0) {
        int32_t k[5] = {v.k1, v.k2, v.k3, v.k4, v.k5};
        adaptWeights(v.dif, k);
        v.k1 = k[0];
        v.k2 = k[1];
        v.k3 = k[2];
        v.k4 = k[3];
        v.k5 = k[4];
        std::memset(v.dif, 0, sizeof v.dif);
    }
    return uint8_t(value);
}

bool AudioLane::fits(const AudioChannel& c)
{
    // At the start of a period 32 terms are still to come, so a sum may be at most 65535 - 32 *
    // 1279 = 24607.
    uint32_t room = 0xFFFF - (32 - c.byteCount % 32) * maxTerm;
    for (uint32_t d : c.dif)
        if (d > room)
            return false;
    return true;
}

void AudioLane::load(const AudioChannel& c)
{
    k1 = c.k1;
    k2 = c.k2;
    k3 = c.k3;
    k4 = c.k4;
    k5 = c.k5;
    d1 = c.d1;
    d2 = c.d2;
    d3 = c.d3;
    d4 = c.d4;
    lastDelta = c.lastDelta;
    lastValue = c.lastValue;
    byteCount = c.byteCount;
    minus = Sums{uint16_t(c.dif[1]), uint16_t(c.dif[3]), uint16_t(c.dif[5]), uint16_t(c.dif[7]),
                 uint16_t(c.dif[9]), uint16_t(c.dif[0]), 0, 0};
    plus = Sums{uint16_t(c.dif[2]), uint16_t(c.dif[4]), uint16_t(c.dif[6]), uint16_t(c.dif[8]),
                uint16_t(c.dif[10]), 0, 0, 0};
}

void AudioLane::store(AudioChannel& c) const
{
    c.k1 = k1;
    c.k2 = k2;
    c.k3 = k3;
    c.k4 = k4;
    c.k5 = k5;
    c.d1 = d1;
    c.d2 = d2;
    c.d3 = d3;
    c.d4 = d4;
    c.lastDelta = lastDelta;
    c.lastValue = lastValue;
    c.byteCount = byteCount;
    c.dif[0] = minus[5];
    for (int i = 0; i < 5; ++i) {
        c.dif[2 * i + 1] = minus[i];
        c.dif[2 * i + 2] = plus[i];
    }
}
