// What every section of the report page shares: text and number formatting, the runs' names
// and colours, the figures the page draws, and the page under construction with its charts.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/Simulator.h"
#include "app/sim/Verdicts.h"

namespace report {

using nlohmann::ordered_json;

std::string escape(const std::string& text);
// Three significant digits, no exponent, no trailing zeros: 1234, 12.3, 0.123.
std::string number(double x);
std::string signedNumber(double x);
std::string virtualMinutes(double minutes);  // "1 virtual minute", "2.5 virtual minutes"

// A figure as the page shows it. `compare` names the comparison it shares (scaled: the
// comparisons are of seconds where the page shows minutes).
struct PageFigure {
    const char* id;
    const char* title;
    const char* axis;
    double (*get)(const GameFigures&);
    bool whole;         // whole numbers: one bar per value when they are few
    bool distribution;  // drawn as a distribution of its own
    const char* compare;
    double scale;
};
const std::vector<PageFigure>& pageFigures();
// "Game length (longer is better)": the title with the figure's good direction.
std::string titleWithSense(const PageFigure& f);
std::string senseOf(const PageFigure& f);  // "higher is better", ...
// A chart's height that leaves room for a legend of `entries` lines.
inline int chartHeight(size_t entries) {
    return entries > 3 ? 240 + 24 * int(entries) : 260;
}

// The document's file name, or the packaged default's.
std::string documentName(const std::optional<std::string>& path);

class Page {
  public:
    Page(const SimPlan& plan, const SimOutcome& outcome);

    const SimPlan& plan;
    const SimOutcome& outcome;
    const std::vector<SimRun>& runs;
    // Per bot, A's run against B's; empty without a versus document.
    std::vector<std::vector<Comparison>> comparisons;
    std::string body;

    // The run's name in legends: always with its document.
    std::string runName(const SimRun& run) const;
    std::string runColour(const SimRun& run) const;
    std::string nameA() const;
    std::string nameB() const;

    // A canvas for a chart drawn from a Chart.js configuration; `tooltip` names how the
    // page's script words a value (share, plain, change, progression).
    std::string chart(const std::string& id, ordered_json config, const std::string& tooltip,
                      int height = 260);
    const ordered_json& charts() const { return charts_; }

  private:
    ordered_json charts_ = ordered_json::array();
};

const char* verdictColour(Verdict v);
const char* verdictClass(Verdict v);  // the table cell's class: better, worse, changed, same

// Sections, in the order the page shows them.
std::string warningsSection(const Page& page);
void addVersusSection(Page& page);
void addSweepSection(Page& page);
void addCurvesSection(Page& page);
void addDaysSection(Page& page);
std::string inputsSection(const Page& page);
std::string howToReadSection(const Page& page);

}  // namespace report
