#pragma once
// Small SVG charts written as text, for a report page that must open anywhere without a network or a
// script library: line charts over numbered x values and grouped bar charts over named categories.
// Every plotted point carries data-key="<chart>|<series>|<x>" and data-value (4 decimals), so that a
// test can read back what was drawn.
#include <optional>
#include <string>
#include <vector>

namespace derby::app {

struct ChartSeries {
    std::string Name;
    std::vector<std::optional<double>> Values;  // one per x or category; absent values are not drawn
};

struct ChartAxes {
    std::string Id;  // unique on the page, the first part of each data-key
    std::string Title;
    std::string XLabel;
    std::string YLabel;
};

// Points joined by lines; `xs` ascending.
std::string LineChart(const ChartAxes& axes, const std::vector<double>& xs,
                      const std::vector<ChartSeries>& series);
// One group of bars per category, a bar per series.
std::string BarChart(const ChartAxes& axes, const std::vector<std::string>& categories,
                     const std::vector<ChartSeries>& series);
// "&", "<", ">" and quotes escaped for HTML text and attributes.
std::string HtmlEscape(const std::string& text);
// The value as the charts print it: 4 decimals, no trailing zeros past the first decimal.
std::string FormatNumber(double value);

}  // namespace derby::app
