// The run as one page for a designer: what to read first (a partial run, games cut by the
// time limit, a B that differs only in unread fields), B against A as verdicts coloured by
// each figure's good direction, a sweep's figures against the value with interval bands, the
// survival and progression curves, each figure's distribution with every run side by side and
// p10 / median / p90 beneath, the inputs with every field of the documents, and the key to the
// colours. Self-contained: the chart library is inlined and the page asks no other host for
// anything. After drawing, the element #render-status tells how many charts drew ink and any
// script error (read by the browser tests).
#pragma once
#include <string>
#include <vector>

#include "app/sim/Simulator.h"

// Empty when the page cannot be made (the build had no chart library); else why not.
std::string reportHtmlUnavailable();
std::string reportHtml(const SimPlan& plan, const SimOutcome& outcome);
