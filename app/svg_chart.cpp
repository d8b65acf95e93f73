/*
 * Builds each chart as one string of SVG. Both chart functions take the same path: the largest
 * value over the series, rounded up, becomes the top of the y axis; Frame opens the element and
 * draws title, grid and axis names; the marks are appended; Legend and the closing tag end it.
 * They share the fixed canvas and margins, so a mark lies level with the grid line of its value,
 * and a series' index picks one colour for its marks and its legend entry.
 */
#include "app/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace derby::app {

namespace {

constexpr double c_width = 640.0, c_height = 300.0;
// The margins leave a plot area of 430 by 220, from x 60 to 490 and y 34 to 254. The wide right
// margin holds the legend.
constexpr double c_left = 60.0, c_right = 150.0, c_top = 34.0, c_bottom = 46.0;
const char* const c_colors[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                "#9467bd", "#8c564b", "#e377c2", "#17becf"};

const char* Color(size_t index) {
    // Colours repeat after the eighth series: index 8 gets the first one again.
    return c_colors[index % (sizeof c_colors / sizeof c_colors[0])];
}

// Axis labels: whole numbers (rounds, levels, coins) without a decimal part.
std::string TickLabel(double value);

std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A round upper bound for the y axis: 1, 2 or 5 times a power of ten, at least the data's maximum.
double NiceMax(double max) {
    // Keeps the scale above zero, since the charts divide by it and log10 needs a positive number.
    if (max <= 0.0) return 1.0;
    // For 37 the power is 10 and the steps try 10, 20, then 50, which is returned; 730 gives 1000.
    const double power = std::pow(10.0, std::floor(std::log10(max)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= max) return step * power;
    }
    return 10.0 * power;
}

double DataMax(const std::vector<ChartSeries>& series) {
    // Starting from zero gives 0 for empty series or ones without values, which NiceMax turns into
    // a scale of 1.
    double max = 0.0;
    for (const ChartSeries& s : series) {
        for (const auto& v : s.Values) {
            if (v) max = std::max(max, *v);
        }
    }
    return max;
}

// Leaves the svg element open: the caller appends its marks and must close it.
std::string Frame(const ChartAxes& axes, double yMax) {
    const double plotHeight = c_height - c_top - c_bottom;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" id=\"" +
                      HtmlEscape(axes.Id) + "\" width=\"" + Num(c_width) + "\" height=\"" + Num(c_height) +
                      "\" viewBox=\"0 0 " + Num(c_width) + " " + Num(c_height) + "\">\n";
    svg += "<text x=\"" + Num(c_left) + "\" y=\"20\" class=\"title\">" + HtmlEscape(axes.Title) + "</text>\n";
    for (int tick = 0; tick <= 5; ++tick) {
        const double value = yMax * tick / 5.0;
        // SVG y grows downward, so tick 0 lies at the bottom (254) and tick 5 at the top (34).
        // With yMax 50, tick 2 is the value 20 at y 166.
        const double y = c_top + plotHeight * (1.0 - tick / 5.0);
        svg += "<line x1=\"" + Num(c_left) + "\" x2=\"" + Num(c_width - c_right) + "\" y1=\"" + Num(y) +
               "\" y2=\"" + Num(y) + "\" class=\"grid\"/>\n";
        svg += "<text x=\"" + Num(c_left - 6) + "\" y=\"" + Num(y + 4) +
               "\" class=\"tick\" text-anchor=\"end\">" + TickLabel(value) + "</text>\n";
    }
    svg += "<text x=\"" + Num((c_left + c_width - c_right) / 2) + "\" y=\"" + Num(c_height - 8) +
           "\" class=\"label\" text-anchor=\"middle\">" + HtmlEscape(axes.XLabel) + "</text>\n";
    svg += "<text x=\"14\" y=\"" + Num(c_top + plotHeight / 2) +
           "\" class=\"label\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
           Num(c_top + plotHeight / 2) + ")\">" + HtmlEscape(axes.YLabel) + "</text>\n";
    return svg;
}

std::string Legend(const std::vector<ChartSeries>& series) {
    std::string svg;
    for (size_t i = 0; i < series.size(); ++i) {
        const double y = c_top + 16.0 * static_cast<double>(i);
        svg += "<rect x=\"" + Num(c_width - c_right + 12) + "\" y=\"" + Num(y) +
               "\" width=\"10\" height=\"10\" fill=\"" + Color(i) + "\"/><text x=\"" +
               Num(c_width - c_right + 26) + "\" y=\"" + Num(y + 9) + "\" class=\"legend\">" +
               HtmlEscape(series[i].Name) + "</text>\n";
    }
    return svg;
}

// Takes plain text and escapes it here, so callers must not escape it first. The leading space
// lets the result follow another attribute directly.
std::string Key(const ChartAxes& axes, const ChartSeries& series, const std::string& x, double value) {
    return " data-key=\"" + HtmlEscape(axes.Id + "|" + series.Name + "|" + x) + "\" data-value=\"" +
           FormatNumber(value) + "\"";
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    // A single pass over the input, so the "&" of an inserted entity is not escaped again.
    // Escaping a text twice would show: "&lt;" becomes "&amp;lt;".
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {
std::string TickLabel(double value) {
    if (value == 0.0) return "0";  // also -0
    // 20 gives "20", while 2.5 and very large values go through FormatNumber.
    if (value == std::floor(value) && std::fabs(value) < 1e12) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    return FormatNumber(value);
}
}  // namespace

std::string FormatNumber(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    // Stops at the digit after the point: "2.5000" becomes "2.5" and "3.0000" becomes "3.0".
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0.0", so this test
    // has to follow the trimming.
    if (s == "-0.0") s = "0.0";
    return s;
}

std::string LineChart(const ChartAxes& axes, const std::vector<double>& xs,
                      const std::vector<ChartSeries>& series) {
    const double yMax = NiceMax(DataMax(series));
    const double plotWidth = c_width - c_left - c_right, plotHeight = c_height - c_top - c_bottom;
    const double xMin = xs.empty() ? 0.0 : xs.front(), xMax = xs.empty() ? 1.0 : xs.back();
    // With a single x, or all equal, the point goes to the middle of the plot instead of dividing
    // by zero.
    auto px = [&](double x) { return c_left + (xMax > xMin ? (x - xMin) / (xMax - xMin) : 0.5) * plotWidth; };
    auto py = [&](double y) { return c_top + plotHeight * (1.0 - y / yMax); };
    std::string svg = Frame(axes, yMax);
    // About eight x labels whatever the number of points.
    const size_t every = std::max<size_t>(1, (xs.size() + 7) / 8);
    // The step is the count divided by eight, rounded up: 20 points give 3, so indices 0, 3, up to
    // 18 are labelled.
    for (size_t i = 0; i < xs.size(); i += every) {
        svg += "<text x=\"" + Num(px(xs[i])) + "\" y=\"" + Num(c_height - c_bottom + 16) +
               "\" class=\"tick\" text-anchor=\"middle\">" + TickLabel(xs[i]) + "</text>\n";
    }
    for (size_t s = 0; s < series.size(); ++s) {
        std::string path;
        std::string points;
        for (size_t i = 0; i < xs.size() && i < series[s].Values.size(); ++i) {
            const auto& v = series[s].Values[i];
            if (!v) {
                // The trailing space marks a gap: the next present value sees it and starts a new
                // subpath with "M", so no line bridges the absent one. A value alone between two
                // gaps shows only as its circle.
                if (!path.empty()) path += " ";
                continue;
            }
            const bool start = path.empty() || path.back() == ' ';
            path += (start ? "M" : "L") + Num(px(xs[i])) + "," + Num(py(*v));
            points += "<circle cx=\"" + Num(px(xs[i])) + "\" cy=\"" + Num(py(*v)) + "\" r=\"2.5\" fill=\"" +
                      Color(s) + "\"" + Key(axes, series[s], FormatNumber(xs[i]), *v) + "/>\n";
        }
        // The circles come after the path so that they are painted over the line.
        svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + Color(s) + "\" stroke-width=\"2\"/>\n" +
               points;
    }
    return svg + Legend(series) + "</svg>\n";
}

std::string BarChart(const ChartAxes& axes, const std::vector<std::string>& categories,
                     const std::vector<ChartSeries>& series) {
    const double yMax = NiceMax(DataMax(series));
    const double plotWidth = c_width - c_left - c_right, plotHeight = c_height - c_top - c_bottom;
    const double group = categories.empty() ? plotWidth : plotWidth / static_cast<double>(categories.size());
    // The bars of a group share its middle 80 percent. With four categories and two series a group
    // is 107.5 wide and each bar 43.
    const double bar = series.empty() ? group : group * 0.8 / static_cast<double>(series.size());
    std::string svg = Frame(axes, yMax);
    const bool slanted = categories.size() > 8;
    for (size_t c = 0; c < categories.size(); ++c) {
        const double x = c_left + group * (static_cast<double>(c) + 0.5);
        const double y = c_height - c_bottom + 16;
        // Slanted labels are anchored at their end, which is also the point they turn about, so
        // the text finishes under its group.
        svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" class=\"tick\" text-anchor=\"" +
               (slanted ? "end" : "middle") + "\"" +
               (slanted ? " transform=\"rotate(-30 " + Num(x) + " " + Num(y) + ")\"" : std::string()) + ">" +
               HtmlEscape(categories[c]) + "</text>\n";
        for (size_t s = 0; s < series.size(); ++s) {
            // An absent value leaves its slot empty; the other bars keep their places because x
            // depends on the series index.
            if (c >= series[s].Values.size() || !series[s].Values[c]) continue;
            const double v = *series[s].Values[c];
            // A value of 20 on a scale of 50 is 88 high, so its top is at y 166, on the matching
            // grid line.
            const double height = plotHeight * v / yMax;
            svg += "<rect x=\"" +
                   Num(c_left + group * static_cast<double>(c) + group * 0.1 + bar * static_cast<double>(s)) +
                   "\" y=\"" + Num(c_top + plotHeight - height) + "\" width=\"" + Num(bar) + "\" height=\"" +
                   Num(height) + "\" fill=\"" + Color(s) + "\"" + Key(axes, series[s], categories[c], v) +
                   "/>\n";
        }
    }
    return svg + Legend(series) + "</svg>\n";
}

}  // namespace derby::app
