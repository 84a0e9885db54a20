// Prediction, correction and weight adaptation of one multimedia channel.
#include "data/AudioPredictor.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t absolute(int32_t x) { return uint32_t(std::abs(x)); }

void adaptWeights(AudioChannel& v)
{
    int best = 0;
    for (int i = 1; i < 11; ++i)
        if (v.dif[i] < v.dif[best])
            best = i;
    std::memset(v.dif, 0, sizeof v.dif);
    int32_t* weights[5] = {&v.k1, &v.k2, &v.k3, &v.k4, &v.k5};
    if (best == 0)
        return;
    int32_t& k = *weights[(best - 1) / 2];
    if (best % 2 == 1) {
        if (k >= -16)
            --k;
    } else if (k < 16) {
        ++k;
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

    if (v.byteCount % 32 == 0)
        adaptWeights(v);
    return uint8_t(value);
}
