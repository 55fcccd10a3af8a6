// The run as one page for a designer: its inputs, a chart of each figure's distribution with
// every run side by side and p10 / median / p90 beneath, and with a versus document each
// difference B - A with its interval. Self-contained: the chart library is inlined and the
// page asks no other host for anything. After drawing, the element #render-status tells
// how many charts drew ink and any script error (read by the browser test).
#pragma once
#include <string>
#include <vector>

#include "app/sim/Simulator.h"

// Empty when the page cannot be made (the build had no chart library); else why not.
std::string reportHtmlUnavailable();
std::string reportHtml(const SimPlan& plan, const SimOutcome& outcome);
