// The scripted desktop installed for one test, recording what the loaders report.
#pragma once

#include "platform/scripted/ScriptedDesktop.h"

class ReportLog : public ScriptedDesktop {
public:
    ReportLog() { setDesktop(this); }
    ~ReportLog() override { setDesktop(nullptr); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;
};
