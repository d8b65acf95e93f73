/*
 * Turns the raw result lines of a simulation into one HTML page. BuildReportHtml parses the lines
 * into JSON rows, takes the axis ranges from them, then appends one section after another to a
 * single body string. Most sections follow the same path: pick the rows of one policy or car,
 * reduce them to an optional number per category with Mean or Median, and hand the resulting
 * series to a chart and often also to Table. An empty optional stands for "no data" along that
 * whole path, so a gap is never shown as zero. The heading with the overall totals is built last
 * and placed in front of the body.
 */
#include "app/simulate_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/svg_chart.h"

namespace derby::app {

namespace {

using Json = nlohmann::json;

// Each line has to be one complete JSON value. Json::parse throws on malformed text, and nothing
// here catches it, so a broken line ends the whole report.
std::vector<Json> Parse(const std::vector<std::string>& lines) {
    std::vector<Json> rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines)
        rows.push_back(Json::parse(line));
    return rows;
}

// Takes its list by value because sorting reorders it. With an even count it averages the two
// middle values: 9, 3, 8, 5 sorts to 3, 5, 8, 9 and gives 6.5. No values gives nullopt, which
// keeps "never happened" apart from round 0.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Running mean that needs no stored samples. Adding 1.0 for a win and 0.0 for a loss turns the
// same type into a win rate: 1, 0, 0, 1 gives 0.5.
struct Mean {
    double Sum = 0.0;
    int Count = 0;
    void Add(double v) {
        Sum += v;
        ++Count;
    }
    // Nothing added gives nullopt instead of a division by zero, so a level a policy never played
    // stays blank.
    std::optional<double> Value() const { return Count ? std::optional<double>(Sum / Count) : std::nullopt; }
};

// Only the title is escaped. The text and body go in as they are, so callers must pass ready HTML
// there and escape any data they put into it.
std::string Section(const std::string& title, const std::string& text, const std::string& body) {
    return "<section><h2>" + HtmlEscape(title) + "</h2><p>" + text + "</p>\n" + body + "</section>\n";
}

// A table of the charted numbers: a row per category, a column per series.
std::string Table(const std::string& head, const std::vector<std::string>& rows,
                  const std::vector<ChartSeries>& series) {
    std::string html = "<table><tr><th>" + HtmlEscape(head) + "</th>";
    for (const ChartSeries& s : series)
        html += "<th>" + HtmlEscape(s.Name) + "</th>";
    html += "</tr>\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        html += "<tr><td>" + HtmlEscape(rows[r]) + "</td>";
        for (const ChartSeries& s : series) {
            // A series may be shorter than the row list; the rows beyond its end are treated like
            // empty values and show a dash.
            const auto& v = r < s.Values.size() ? s.Values[r] : std::nullopt;
            html += "<td>" + (v ? FormatNumber(*v) : std::string("&ndash;")) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// Goes inline into the page head, which keeps the page free of outside files. The fixed section
// width with inline-block lets sections sit side by side in a wide window, and .warn styles the
// car sheet warnings.
const char* const c_style =
    "body{font-family:sans-serif;margin:16px;color:#222}"
    "section{display:inline-block;vertical-align:top;margin:0 16px 24px 0;width:660px}"
    "h1{font-size:22px}h2{font-size:16px;margin:8px 0}p{font-size:12px;color:#555;margin:4px 0 8px}"
    "svg .title{font-size:13px;font-weight:bold}svg .tick,svg .legend{font-size:10px}"
    "svg .label{font-size:11px}svg .grid{stroke:#ddd}"
    "table{border-collapse:collapse;font-size:11px;margin-top:6px}"
    "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}"
    "td:first-child,th:first-child{text-align:left}.warn{color:#b00;font-size:12px}";

}  // namespace

// The plan's policy list sets which policies get a series and in what order. Rounds of a policy
// that is not listed still count in the axis ranges, the per-car win rates and the totals. The
// rows are const, so operator[] cannot add a missing key; each field read that way must be present
// in the line.
std::string BuildReportHtml(const nlohmann::ordered_json& plan, const SimulationData& data) {
    const std::vector<Json> rounds = Parse(data.Rounds);
    const std::vector<Json> careers = Parse(data.Careers);
    const std::vector<Json> sheet = Parse(data.CarSheet);
    std::vector<std::string> policies;
    for (const auto& p : plan.value("policies", nlohmann::ordered_json::array()))
        policies.push_back(p.get<std::string>());
    const int roundsPerCareer = plan.value("rounds", 0);

    // These maxima size the per-level and per-kill vectors below, so they must be taken over all
    // rounds first. Starting maxLevel at 1 leaves one level row even when there are no rounds.
    // Levels count from 1 and are used as index level - 1.
    int maxLevel = 1, maxKills = 0;
    double maxTime = 0.0;
    for (const Json& r : rounds) {
        maxLevel = std::max(maxLevel, r["level"].get<int>());
        maxKills = std::max(maxKills, r["kills"].get<int>());
        maxTime = std::max(maxTime, r["match_time"].get<double>());
    }
    std::vector<std::string> levelNames;
    for (int l = 1; l <= maxLevel; ++l)
        levelNames.push_back(std::to_string(l));
    // X positions for the line charts, one per planned round. The per-round series further down
    // have the same length, so value i belongs to round i + 1.
    std::vector<double> roundXs;
    for (int r = 1; r <= roundsPerCareer; ++r)
        roundXs.push_back(r);

    std::string body;
    // Position and win rate per level.
    {
        std::vector<ChartSeries> position, wins;
        for (const std::string& policy : policies) {
            // One accumulator per level, made anew for each policy. A round at level 3 lands in
            // slot 2, both for its position and for its win.
            std::vector<Mean> pos(maxLevel), win(maxLevel);
            for (const Json& r : rounds) {
                if (r["policy"] != policy) continue;
                const int l = r["level"].get<int>() - 1;
                pos[l].Add(r["position"].get<double>());
                // Finishing first is the only result that counts as a win; second place adds 0.0
                // just like last place.
                win[l].Add(r["position"].get<int>() == 1 ? 1.0 : 0.0);
            }
            ChartSeries p{policy, {}}, w{policy, {}};
            for (int l = 0; l < maxLevel; ++l) {
                p.Values.push_back(pos[l].Value());
                w.Values.push_back(win[l].Value());
            }
            position.push_back(p);
            wins.push_back(w);
        }
        body += Section(
            "Position per level", "Mean finishing position of the rounds played at each level (1 is a win).",
            BarChart({"position-per-level", "Mean position", "level", "position"}, levelNames, position) +
                Table("level", levelNames, position));
        body += Section(
            "Win rate per level", "Share of the rounds at each level the player won.",
            BarChart({"win-rate-per-level", "Win rate", "level", "share of rounds won"}, levelNames, wins) +
                Table("level", levelNames, wins));
    }
    // Win rate per car driven, level by level: whether a dearer car wins more where it is driven.
    {
        // Cars are listed in the order they are first driven in the rounds, and that order becomes
        // the order of the series. The linear search keeps the list free of duplicates.
        std::vector<std::string> cars;
        for (const Json& r : rounds) {
            const std::string car = r["car"].get<std::string>();
            if (std::find(cars.begin(), cars.end(), car) == cars.end()) cars.push_back(car);
        }
        std::vector<ChartSeries> wins;
        for (const std::string& car : cars) {
            std::vector<Mean> win(maxLevel);
            for (const Json& r : rounds) {
                if (r["car"] == car)
                    win[r["level"].get<int>() - 1].Add(r["position"].get<int>() == 1 ? 1.0 : 0.0);
            }
            ChartSeries w{car, {}};
            // Levels at which this car was never driven stay empty, which differs from a rate of
            // 0, where it was driven but did not win.
            for (const Mean& m : win)
                w.Values.push_back(m.Value());
            wins.push_back(w);
        }
        body +=
            Section("Win rate per car",
                    "Share of rounds won at each level by the car the player drove, all policies together.",
                    BarChart({"win-rate-per-car", "Win rate by car driven", "level", "share of rounds won"},
                             levelNames, wins) +
                        Table("level", levelNames, wins));
    }
    // Coins and experience per round.
    {
        std::vector<ChartSeries> wallet, gained, experience;
        for (const std::string& policy : policies) {
            // Each slot averages the same round number over all careers of the policy: with 20
            // careers, slot 0 holds the mean of their 20 first rounds.
            std::vector<Mean> w(roundsPerCareer), g(roundsPerCareer), e(roundsPerCareer);
            for (const Json& r : rounds) {
                if (r["policy"] != policy) continue;
                const int i = r["round"].get<int>() - 1;
                // The vectors hold only the planned number of rounds, so a round number outside 1
                // to roundsPerCareer is skipped before it is used as an index.
                if (i < 0 || i >= roundsPerCareer) continue;
                w[i].Add(r["coins"].get<double>());
                g[i].Add(r["coins_gained"].get<double>());
                e[i].Add(r["experience_gained"].get<double>());
            }
            ChartSeries ws{policy, {}}, gs{policy, {}}, es{policy, {}};
            for (int i = 0; i < roundsPerCareer; ++i) {
                ws.Values.push_back(w[i].Value());
                gs.Values.push_back(g[i].Value());
                es.Values.push_back(e[i].Value());
            }
            wallet.push_back(ws);
            gained.push_back(gs);
            experience.push_back(es);
        }
        body +=
            Section("Coins per round", "Mean coins earned in each round of a career (position and kills).",
                    LineChart({"coins-gained-per-round", "Coins earned", "round", "coins"}, roundXs, gained));
        body += Section("Wallet per round",
                        "Mean coins held after each round, after the garage spending before it.",
                        LineChart({"coins-per-round", "Coins held", "round", "coins"}, roundXs, wallet));
        body += Section("Experience per round", "Mean experience earned in each round of a career.",
                        LineChart({"experience-per-round", "Experience earned", "round", "experience"},
                                  roundXs, experience));
    }
    // Rounds to reach each level and each arena.
    {
        // Arenas have no number to sort by, so they keep the order in which the round lines first
        // mention them.
        std::vector<std::string> arenas;
        for (const Json& r : rounds) {
            const std::string arena = r["arena"].get<std::string>();
            if (std::find(arenas.begin(), arenas.end(), arena) == arenas.end()) arenas.push_back(arena);
        }
        std::vector<ChartSeries> levels, arenaRounds, levelShare;
        for (const std::string& policy : policies) {
            ChartSeries l{policy, {}}, a{policy, {}}, s{policy, {}};
            // Counts every career of the policy, including those that never reach a given level,
            // because it is the denominator of the share below.
            int careersOfPolicy = 0;
            for (const Json& c : careers)
                careersOfPolicy += c["policy"] == policy ? 1 : 0;
            for (int level = 1; level <= maxLevel; ++level) {
                // Holds one entry per career that reached the level. The JSON object is keyed by
                // the level as text, so level 4 is looked up as "4", and a missing key means the
                // career never got there.
                std::vector<double> firsts;
                for (const Json& c : careers) {
                    if (c["policy"] != policy) continue;
                    const auto& at = c["first_round_at_level"];
                    if (at.contains(std::to_string(level)))
                        firsts.push_back(at[std::to_string(level)].get<double>());
                }
                // The median covers only the careers that reached the level, so it can look early
                // when few did. The share beside it shows how many that was: 3 of 4 careers gives
                // 0.75.
                l.Values.push_back(Median(firsts));
                s.Values.push_back(careersOfPolicy ? std::optional<double>(
                                                         static_cast<double>(firsts.size()) / careersOfPolicy)
                                                   : std::nullopt);
            }
            for (const std::string& arena : arenas) {
                std::vector<double> firsts;
                for (const Json& c : careers) {
                    // As with levels, a career that never played in the arena is left out of the
                    // median instead of counting as a late arrival.
                    if (c["policy"] == policy && c["first_round_in_arena"].contains(arena))
                        firsts.push_back(c["first_round_in_arena"][arena].get<double>());
                }
                a.Values.push_back(Median(firsts));
            }
            levels.push_back(l);
            arenaRounds.push_back(a);
            levelShare.push_back(s);
        }
        body += Section(
            "Rounds to reach each level",
            "Median round of a career in which each level is first played, over the careers that reach it.",
            BarChart({"rounds-to-level", "First round at level", "level", "round"}, levelNames, levels) +
                Table("level", levelNames, levels) + "<p>Share of careers that reach the level:</p>" +
                Table("level", levelNames, levelShare));
        body += Section(
            "Rounds to reach each arena", "Median round in which each arena is first played.",
            BarChart({"rounds-to-arena", "First round in arena", "arena", "round"}, arenas, arenaRounds) +
                Table("arena", arenas, arenaRounds));
    }
    // When each car and upgrade becomes affordable.
    {
        // Collects every item that became affordable in at least one career, whatever its policy,
        // so that all policies share the same rows. An item no career could afford gets no row.
        std::vector<std::string> items;
        for (const Json& c : careers) {
            for (const auto& [item, round] : c["affordable_from_round"].items()) {
                if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
            }
        }
        // Puts the upgrade levels ahead of the cars and orders each group by name. When just one
        // of the two is an upgrade, ua decides: "upgrade_3" comes before "car_city" although it is
        // later in the alphabet.
        std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
            const bool ua = a.rfind("upgrade_", 0) == 0, ub = b.rfind("upgrade_", 0) == 0;
            return ua != ub ? ua : a < b;
        });
        std::vector<ChartSeries> afford, bought;
        for (const std::string& policy : policies) {
            ChartSeries a{policy, {}}, b{policy, {}};
            for (const std::string& item : items) {
                // The two lists fill independently: a career that could afford an item but did not
                // buy it adds to the first only. Both series get one value per item, so they stay
                // aligned with the rows.
                std::vector<double> at, buy;
                for (const Json& c : careers) {
                    if (c["policy"] != policy) continue;
                    if (c["affordable_from_round"].contains(item))
                        at.push_back(c["affordable_from_round"][item].get<double>());
                    if (c["bought_in_round"].contains(item))
                        buy.push_back(c["bought_in_round"][item].get<double>());
                }
                a.Values.push_back(Median(at));
                b.Values.push_back(Median(buy));
            }
            afford.push_back(a);
            bought.push_back(b);
        }
        // Cars are the items without the upgrade_ prefix. The filter on the values below uses the
        // same test over the same order, which keeps row i and value i on the same car; change
        // both together.
        std::vector<std::string> carsBought;
        for (const std::string& item : items) {
            if (item.rfind("upgrade_", 0) != 0) carsBought.push_back(item);
        }
        body +=
            Section("When each car and upgrade becomes affordable",
                    "Median round after which the wallet first covers each car's price and each paid upgrade "
                    "level's cost (upgrade_N: the cost of reaching level N), per policy, over the careers "
                    "that get there.",
                    BarChart({"affordable", "Affordable from round", "item", "round"}, items, afford) +
                        Table("item", items, afford));
        std::vector<ChartSeries> carBuys;
        for (const ChartSeries& s : bought) {
            // Copies only the car values of a series. If the items are upgrade_2, upgrade_3, car_a
            // and car_b, it keeps values 2 and 3 as rows 0 and 1.
            ChartSeries only{s.Name, {}};
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].rfind("upgrade_", 0) != 0) only.Values.push_back(s.Values[i]);
            }
            carBuys.push_back(only);
        }
        body += Section("When each car is bought", "Median round in whose garage visit each car was bought.",
                        BarChart({"car-bought", "Car bought in round", "car", "round"}, carsBought, carBuys) +
                            Table("car", carsBought, carBuys));
    }
    // Kills per round and match length.
    {
        std::vector<std::string> killNames;
        for (int k = 0; k <= maxKills; ++k)
            killNames.push_back(std::to_string(k));
        // Rounds up so that the longest match has a bin: 47 s gives 5 bins, the last one 40-50.
        // The lower limit of 1 keeps a bin when there are no rounds, since the index below uses
        // bins - 1.
        const int bins = std::max(1, static_cast<int>(std::ceil(maxTime / 10.0)));
        std::vector<std::string> timeNames;
        for (int b = 0; b < bins; ++b)
            timeNames.push_back(std::to_string(b * 10) + "-" + std::to_string(b * 10 + 10));
        std::vector<ChartSeries> kills, times, killMeans;
        for (const std::string& policy : policies) {
            // One slot more than maxKills, because a round with no kills has its own slot 0.
            std::vector<double> k(maxKills + 1, 0.0), t(bins, 0.0);
            std::vector<Mean> perLevel(maxLevel);
            int count = 0;
            for (const Json& r : rounds) {
                if (r["policy"] != policy) continue;
                ++count;
                k[r["kills"].get<int>()] += 1.0;
                // A longest match that is an exact multiple of 10 would fall one past the end:
                // 30.0 s gives 3 bins but index 3. The min moves it into the last bin, 20-30.
                t[std::min(bins - 1, static_cast<int>(r["match_time"].get<double>() / 10.0))] += 1.0;
                perLevel[r["level"].get<int>() - 1].Add(r["kills"].get<double>());
            }
            ChartSeries ks{policy, {}}, ts{policy, {}}, ms{policy, {}};
            // Turns counts into shares of the policy's own rounds, so policies with different
            // numbers of rounds can be compared. A policy with no rounds gets empty values instead
            // of a division by zero.
            for (double v : k)
                ks.Values.push_back(count ? std::optional<double>(v / count) : std::nullopt);
            for (double v : t)
                ts.Values.push_back(count ? std::optional<double>(v / count) : std::nullopt);
            for (const Mean& m : perLevel)
                ms.Values.push_back(m.Value());
            kills.push_back(ks);
            times.push_back(ts);
            killMeans.push_back(ms);
        }
        body += Section(
            "Kills per round",
            "Share of rounds by the player's kills in them; below, the mean kills per level.",
            BarChart({"kills-per-round", "Kills in a round", "kills", "share of rounds"}, killNames, kills) +
                Table("level", levelNames, killMeans));
        body += Section(
            "Match length", "Share of rounds by match time, from the start signal to the result (10 s bins).",
            BarChart({"match-length", "Match length", "seconds", "share of rounds"}, timeNames, times));
    }
    // The car sheet.
    if (!sheet.empty()) {
        // Key is the field name in a car sheet line and also goes into the chart's id and the
        // warning's data attribute. Title and Unit are only shown to the reader.
        struct Figure {
            const char* Key;
            const char* Title;
            const char* Unit;
        };
        const Figure figures[] = {{"top_speed", "Top speed", "m/s"},
                                  {"time_to_90", "Time to 90 % of top speed", "s"},
                                  {"turn_rate", "Turn rate at speed", "degrees/s"},
                                  {"push_given", "Push given in a standard ram", "m/s"},
                                  {"damage_taken", "Damage taken from a standard ram", "condition lost"}};
        std::vector<std::string> cars;
        for (const Json& e : sheet) {
            const std::string car = e["car"].get<std::string>();
            if (std::find(cars.begin(), cars.end(), car) == cars.end()) cars.push_back(car);
        }
        // The sheet covers five stat levels. This axis, the five slots of each series, the level
        // checks and the row names all state that number separately and have to change together.
        std::vector<double> levels = {1, 2, 3, 4, 5};
        std::string warnings;
        for (const Figure& figure : figures) {
            std::vector<ChartSeries> series;
            for (const std::string& car : cars) {
                // Starts with five empty slots, so a level that was not measured stays a gap. If a
                // car and level occur twice, the later line wins.
                ChartSeries s{car, std::vector<std::optional<double>>(5)};
                for (const Json& e : sheet) {
                    const int level = e["level"].get<int>();
                    if (e["car"] == car && level >= 1 && level <= 5)
                        s.Values[level - 1] = e[figure.Key].get<double>();
                }
                // Starts at 2 because level 1 has none below it to compare with. A missing level
                // drops two comparisons: without level 3, neither 2 to 3 nor 3 to 4 is checked.
                for (int level = 2; level <= 5; ++level) {
                    const auto& before = s.Values[level - 2];
                    const auto& after = s.Values[level - 1];
                    if (!before || !after) continue;
                    // Change relative to the lower level, in either direction, since some figures
                    // improve by falling. From 20 to 20.5 it is 0.025, which is below c_feltChange
                    // and is reported as 2.5 %. From zero no ratio exists, so any move counts as a
                    // full change and no move as none.
                    const double change = *before != 0.0 ? std::fabs(*after - *before) / std::fabs(*before)
                                                         : (*after != 0.0 ? 1.0 : 0.0);
                    if (change < c_feltChange) {
                        // The data attribute holds car, figure key and level joined by "|", such
                        // as "car_city|top_speed|3", so a warning can be found without reading its
                        // sentence.
                        warnings += "<li class=\"warn\" data-warning=\"" +
                                    HtmlEscape(car + "|" + figure.Key + "|" + std::to_string(level)) + "\">" +
                                    HtmlEscape(car) + ": level " + std::to_string(level) + " changes " +
                                    figure.Title + " by " + FormatNumber(change * 100.0) + " % (" +
                                    FormatNumber(*before) + " to " + FormatNumber(*after) + " " +
                                    figure.Unit + ")</li>\n";
                    }
                }
                series.push_back(s);
            }
            std::vector<std::string> levelRows = {"1", "2", "3", "4", "5"};
            body += Section(
                std::string("Car sheet: ") + figure.Title,
                std::string(
                    "Measured by driving on the flat test arena, the stat that governs it at each level "
                    "and the others at 1 (") +
                    figure.Unit + ").",
                LineChart({std::string("sheet-") + figure.Key, figure.Title, "stat level", figure.Unit},
                          levels, series) +
                    Table("level", levelRows, series));
        }
        // The 3 % in this text is written out by hand, so it has to be edited along with
        // c_feltChange.
        body +=
            Section("Car sheet warnings",
                    "Paid levels (2 to 5) whose measured figure moves by less than 3 % from the level below.",
                    warnings.empty() ? "<p>None.</p>" : "<ul>" + warnings + "</ul>");
    }

    // Totals over every round line, across all policies and cars.
    int wins = 0, undecided = 0;
    for (const Json& r : rounds) {
        wins += r["position"].get<int>() == 1 ? 1 : 0;
        undecided += r["decided"].get<bool>() ? 0 : 1;
    }
    std::string policyList;
    for (const std::string& p : policies)
        policyList += (policyList.empty() ? "" : ", ") + p;
    // PlanJson writes null when no car count was given, so both a missing key and a null lead to
    // the wording "the level's".
    const std::string cars = plan.contains("cars") && !plan["cars"].is_null()
                                 ? std::to_string(plan["cars"].get<int>())
                                 : "the level's";
    // The counts come from the lines received, while the rounds per career come from the plan. The
    // data attributes repeat the two counts as bare numbers beside the sentence.
    std::string head = "<h1>Derby balance simulation</h1>\n<p id=\"summary\" data-rounds=\"" +
                       std::to_string(rounds.size()) + "\" data-careers=\"" + std::to_string(careers.size()) +
                       "\">" + std::to_string(careers.size()) + " careers of " +
                       std::to_string(roundsPerCareer) + " rounds (" + std::to_string(rounds.size()) +
                       " rounds played), seed " + std::to_string(plan.value("seed", 0u)) + ", policies " +
                       HtmlEscape(policyList) + ", cars per round: " + cars +
                       ". Rounds won: " + std::to_string(wins) +
                       "; undecided (time limit): " + std::to_string(undecided) + ".</p>\n";
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Derby balance "
           "simulation</title><style>" +
           std::string(c_style) + "</style></head><body>\n" + head + body + "</body></html>\n";
}

}  // namespace derby::app
