// The report page's frame (app/sim/ReportPage.html: its style, its chart drawing and the
// markers the report fills), compiled in at build time.
#pragma once
#include <string_view>

std::string_view reportPageTemplate();
