// One frame plan as a line of JSON: the per-frame quantities, the camera and the calls.
#pragma once

#include "timeline/Schedule.h"

#include <string>

// Appends the plan's JSON object (no newline) to out.
void appendPlanJson(const FramePlan& plan, const char* camera, std::string& out);

// The shortest text that reads back as the same float; "null" when not finite.
void appendFloat(float value, std::string& out);
