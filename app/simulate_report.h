#pragma once
// report.html: one self-contained page (inline CSS and SVG, no script, nothing fetched) of the
// simulation's figures, built from its raw lines.
#include <string>

#include <nlohmann/json.hpp>

#include "app/simulate_run.h"

namespace derby::app {

// Paid stat levels whose measured figure moves by less than this fraction are flagged.
constexpr double c_feltChange = 0.03;

std::string BuildReportHtml(const nlohmann::ordered_json& plan, const SimulationData& data);

}  // namespace derby::app
