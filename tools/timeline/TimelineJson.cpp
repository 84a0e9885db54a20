// JSON lines for the timeline dump.
#include "tools/timeline/TimelineJson.h"

#include <charconv>
#include <cmath>

namespace {

// Builds one JSON object by appending text to the caller's string, with no tree in between.
// appendPlanJson writes the keys in a fixed order and appendCalls adds one small array per
// scheduled call. Names are copied between quotes without escaping, so keys, call names and the
// camera must not contain quotes or backslashes.
void appendInt(int32_t value, std::string& out)
{
    // Room enough for the longest value, -2147483648, at 11 characters. to_chars writes no
    // terminator, so result.ptr marks the end.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendBool(bool value, std::string& out)
{
    out += value ? "true" : "false";
}

void appendKey(const char* key, std::string& out)
{
    // A key right after the opening brace gets no comma. This reads the last character, so out
    // must not be empty.
    if (out.back() != '{')
        out += ',';
    out += '"';
    out += key;
    out += "\":";
}

// The arguments each operation shows, in its own order.
void appendArguments(const ScheduledCall& c, std::string& out)
{
    // Each helper writes its own comma first, since the call's name already stands in the array. A
    // call with time 1200 and one value 0.5 ends up as ["name",1200,0.5].
    auto f = [&](int i) {
        out += ',';
        appendFloat(c.value[i], out);
    };
    auto time = [&] {
        out += ',';
        appendInt(c.time, out);
    };
    auto slot = [&] {
        out += ',';
        appendInt(c.slot, out);
    };
    // The position of an argument is its only label, so reordering the calls in a case changes the
    // output format. An operation without a case would show its name alone.
    switch (c.op) {
    case CallOp::fogTunnel:
    case CallOp::spinningMesh:
    case CallOp::ringTunnel: time(); break;
    case CallOp::pulseRings:
    case CallOp::zoomSwarm: time(); f(0); break;
    case CallOp::tileRings:
    case CallOp::beatFlashes: f(0); f(1); break;
    case CallOp::overlayAdditive:
    case CallOp::overlayInvertFrame:
    case CallOp::overlayAdditiveFrame: f(0); slot(); break;
    case CallOp::overlayWave: f(0); f(1); f(2); f(3); slot(); break;
    case CallOp::mirrorTiles: slot(); break;
    }
}

void appendCalls(const FramePlan& plan, std::string& out)
{
    out += '[';
    bool first = true;
    for (const ScheduledCall& c : plan) {
        if (!first)
            out += ',';
        first = false;
        out += "[\"";
        out += callName(c.op);
        out += '"';
        appendArguments(c, out);
        out += ']';
    }
    out += ']';
}

} // namespace

void appendFloat(float value, std::string& out)
{
    // JSON has no way to write infinity or NaN as a number.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign stays a point and can't be mistaken for a
    // separator.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendPlanJson(const FramePlan& plan, const char* camera, std::string& out)
{
    const FrameQuantities& q = plan.q;
    // Text already in out is kept; the first key looks only at this brace.
    out += '{';
    appendKey("ms", out);
    appendInt(q.ms, out);
    appendKey("beat", out);
    appendFloat(q.beat, out);
    appendKey("scene_time", out);
    appendInt(q.sceneTime, out);
    appendKey("e", out);
    appendFloat(q.envelope, out);
    appendKey("f", out);
    appendFloat(q.tileFade, out);
    appendKey("n", out);
    appendInt(q.beatNumber, out);
    appendKey("odd", out);
    appendBool(q.odd, out);
    appendKey("camera", out);
    out += '"';
    out += camera;
    out += '"';
    appendKey("calls", out);
    appendCalls(plan, out);
    appendKey("freeze", out);
    appendBool(plan.freezeHeld, out);
    appendKey("quit", out);
    appendBool(plan.quit, out);
    out += '}';
}
