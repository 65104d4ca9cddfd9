// The pointer settings as this process sees them, for --report-pointer: a
// fresh process reads what the system holds now rather than values cached
// by an earlier query.
#pragma once

#include "EventLog.h"

// One line "pointer wheel=<n> trails=<n> speed=<n> doubleclick=<ms>
// threshold1=<n> threshold2=<n> acceleration=<n> swapped=<0|1>", decimal.
void ReportPointerSettings(EventLog& log);
