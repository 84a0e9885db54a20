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

// The same predictor in the form the decoder's inner loop runs it, with the eleven
// error terms summed in the 16-bit lanes of two vectors. A term is at most
// 1024 + 255, so the sums of one adaptation period (32 bytes) fit a lane;
// fits() tells whether a channel's sums so far leave that room.
namespace audio_lane {

typedef int16_t Terms __attribute__((vector_size(16)));

// Per delta: the delta as a signed byte, times 8, in every lane.
struct ErrorTerms {
    Terms e[256];
};

constexpr ErrorTerms makeErrorTerms()
{
    ErrorTerms t{};
    for (int d = 0; d < 256; ++d) {
        int16_t e = int16_t(int8_t(uint8_t(d)) * 8);
        t.e[d] = Terms{e, e, e, e, e, e, e, e};
    }
    return t;
}

inline constexpr ErrorTerms errorTerms = makeErrorTerms();

} // namespace audio_lane

struct AudioLane {
    typedef audio_lane::Terms Terms;
    typedef uint16_t Sums __attribute__((vector_size(16)));
    static constexpr uint32_t maxTerm = 1024 + 255;

    int32_t k1, k2, k3, k4, k5;
    int32_t d1, d2, d3, d4, lastDelta, lastValue;
    uint32_t byteCount;
    Sums minus; // |e - x| for x = d1, d2, d3, d4, channelDelta, 0
    Sums plus;  // |e + x| for x = d1, d2, d3, d4, channelDelta

    static bool fits(const AudioChannel& c);
    void load(const AudioChannel& c);
    void store(AudioChannel& c) const;

    [[gnu::always_inline]] uint8_t decode(int32_t& channelDelta, uint32_t delta)
    {
        int32_t n1 = lastDelta, n2 = lastDelta - d1, n3 = d2, n4 = d3;
        d1 = n1;
        d2 = n2;
        d3 = n3;
        d4 = n4;
        int32_t p = 8 * lastValue + k1 * n1 + k2 * n2 + k3 * n3 + k4 * n4 + k5 * channelDelta;
        int32_t value = ((p >> 3) & 0xFF) - int32_t(delta);

        Terms ev = audio_lane::errorTerms.e[delta & 0xFF];
        Terms x = {int16_t(n1), int16_t(n2), int16_t(n3), int16_t(n4), int16_t(channelDelta), 0, 0, 0};
        Terms m = ev - x, pl = ev + x;
        minus += Sums(m > -m ? m : -m);
        plus += Sums(pl > -pl ? pl : -pl);

        lastDelta = channelDelta = int8_t(uint8_t(value - lastValue));
        lastValue = value;
        if ((++byteCount & 31) == 0)
            adapt();
        return uint8_t(value);
    }

private:
    [[gnu::always_inline]] void adapt()
    {
        uint32_t best = 0, smallest = minus[5];
        auto consider = [&](uint32_t sum, uint32_t index) {
            bool smaller = sum < smallest;
            smallest = smaller ? sum : smallest;
            best = smaller ? index : best;
        };
        consider(minus[0], 1);
        consider(plus[0], 2);
        consider(minus[1], 3);
        consider(plus[1], 4);
        consider(minus[2], 5);
        consider(plus[2], 6);
        consider(minus[3], 7);
        consider(plus[3], 8);
        consider(minus[4], 9);
        consider(plus[4], 10);
        step(k1, best, 1);
        step(k2, best, 3);
        step(k3, best, 5);
        step(k4, best, 7);
        step(k5, best, 9);
        minus = Sums{};
        plus = Sums{};
    }

    // down: the index that decreases k; the next one increases it.
    static void step(int32_t& k, uint32_t best, uint32_t down)
    {
        k -= int32_t(best == down && k >= -16);
        k += int32_t(best == down + 1 && k < 16);
    }
};
