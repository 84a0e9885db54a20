// Comb and all-pass reverberation with slightly different lengths per side, which
// is what makes it wide.
#include "tools/soundtrack/Reverb.h"

#include <cstddef>

namespace {
// A feedback delay: what goes in comes out buffer.size() frames later and is fed back at 0.82 of
// its level, so echoes die away. The length must not be zero.
class Comb {
public:
    explicit Comb(size_t length) : buffer(length, 0.0f) {}
    float run(float in)
    {
        float out = buffer[at];
        // A one-pole low-pass in the loop, which makes each round duller than the last.
        damped = out * 0.75f + damped * 0.25f;
        buffer[at] = in + damped * 0.82f;
        at = at + 1 == buffer.size() ? 0 : at + 1;
        return out;
    }

private:
    std::vector<float> buffer;
    size_t at = 0;
    float damped = 0;
};

// An impulse of 1 gives -1 at once, then 1, 0.5 and 0.25, one buffer length apart.
class AllPass {
public:
    explicit AllPass(size_t length) : buffer(length, 0.0f) {}
    float run(float in)
    {
        float delayed = buffer[at];
        buffer[at] = in + delayed * 0.5f;
        at = at + 1 == buffer.size() ? 0 : at + 1;
        return delayed - in;
    }

private:
    std::vector<float> buffer;
    size_t at = 0;
};

// The unequal lengths keep the echoes from falling together.
struct Side {
    Comb combs[4];
    AllPass passes[2];
    explicit Side(size_t spread)
        : combs{Comb(1116 + spread), Comb(1277 + spread), Comb(1422 + spread), Comb(1617 + spread)},
          passes{AllPass(556 + spread), AllPass(341 + spread)}
    {
    }
    float run(float in)
    {
        float sum = 0;
        for (Comb& c : combs)
            sum += c.run(in);
        for (AllPass& a : passes)
            sum = a.run(sum);
        return sum;
    }
};
} // namespace

void reverberate(std::vector<float>& left, std::vector<float>& right)
{
    Side l(0), r(23);
    for (size_t i = 0; i < left.size(); ++i) {
        // Both inputs are read before either is overwritten. A sound of 1 on the left alone feeds
        // 0.8 to the left side and 0.5 to the right.
        float in = (left[i] + right[i]) * 0.5f;
        float wetLeft = l.run(in + left[i] * 0.3f), wetRight = r.run(in + right[i] * 0.3f);
        left[i] = wetLeft;
        right[i] = wetRight;
    }
}
