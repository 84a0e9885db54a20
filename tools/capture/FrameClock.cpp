// Frame times in exact integer arithmetic, so long captures never drift.
#include "tools/capture/FrameClock.h"

#include "tools/cli/ArgParser.h"

namespace {

// Digits only, and few enough that frame arithmetic stays far from overflow.
bool parseInteger(const std::string& s, int64_t* value)
{
    return s.size() <= 12 && s.find_first_not_of("0123456789") == std::string::npos && cli::parseWhole(s, value);
}

// Integer division in C++ truncates towards zero, which would round frames before the start of the
// range the wrong way: at 60 fps, k = -1 is -1000 / 60, which must give -17 and not -16.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// The output is written only on success, so a caller's default survives a failed parse. The
// fraction is not reduced.
bool parseFrameRate(const std::string& text, FrameRate* rate)
{
    FrameRate r;
    size_t slash = text.find('/');
    size_t dot = text.find('.');
    if (slash != std::string::npos) {
        if (!parseInteger(text.substr(0, slash), &r.numerator) || !parseInteger(text.substr(slash + 1), &r.denominator))
            return false;
    } else if (dot != std::string::npos) {
        std::string whole = text.substr(0, dot), part = text.substr(dot + 1);
        int64_t w = 0, p = 0;
        // "29.97" gives w = 29, p = 97 and a denominator of 100, so 2997/100. ".5" is read as
        // 5/10, while "25." is refused.
        if (part.empty() || part.size() > 6 || !parseInteger(whole.empty() ? "0" : whole, &w) || !parseInteger(part, &p))
            return false;
        r.denominator = 1;
        for (size_t i = 0; i < part.size(); ++i)
            r.denominator *= 10;
        r.numerator = w * r.denominator + p;
    } else if (!parseInteger(text, &r.numerator)) {
        return false;
    }
    if (r.numerator <= 0 || r.denominator <= 0)
        return false;
    *rate = r;
    return true;
}

int frameTime(int from, const FrameRate& rate, int64_t k)
{
    // Computed from k each time instead of adding up a rounded period: at 60 fps the offsets are
    // 0, 16, 33, 50.
    return from + int(floorDiv(k * 1000 * rate.denominator, rate.numerator));
}

int64_t frameCount(int from, int to, const FrameRate& rate)
{
    if (to <= from)
        return 0;
    // The smallest k with frameTime(k) >= to, i.e. k * 1000 * den >= (to - from) * num.
    int64_t need = int64_t(to - from) * rate.numerator;
    int64_t step = 1000 * rate.denominator;
    // Division rounded up: 100 ms at 60 fps gives (6000 + 999) / 1000 = 6 frames, the last at 83
    // ms, since frame 6 would fall on the excluded end.
    return (need + step - 1) / step;
}

double framePeriodMs(const FrameRate& rate)
{
    return 1000.0 * double(rate.denominator) / double(rate.numerator);
}
