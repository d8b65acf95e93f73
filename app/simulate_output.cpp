/*
 * Keeps the simulation's folder on disk: vets it, writes and reads its raw files, and puts the
 * shards of one plan back together. Results travel as lines of JSON text in a SimulationData and
 * are parsed only to be checked or sorted. The plan file is the marker the functions share:
 * WriteRawData writes it last, PrepareOutputFolder accepts a folder that has one, and MergeShards
 * finds shards by it. A failure comes back as false with its reason in error.
 */
#include "app/simulate_output.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "app/simulate_car_sheet.h"

namespace derby::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* c_planFile = "plan.json";
constexpr const char* c_roundsFile = "rounds.jsonl";
constexpr const char* c_careersFile = "careers.jsonl";
constexpr const char* c_sheetFile = "car_sheet.jsonl";
constexpr const char* c_reportFile = "report.html";

// The last line gets its newline too, and an empty list gives an empty file, which ReadLines reads
// back as no lines.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Adds to lines without clearing it. A file that cannot be opened is an error, an empty one is
// not. Each line is checked as JSON here, which lets the sorting in MergeShards parse it again
// without a syntax error.
bool ReadLines(const fs::path& file, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (!nlohmann::json::accept(line)) {
            error = "'" + file.string() + "' line " + std::to_string(lines.size() + 1) + " is not JSON";
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

// A missing or non-integer field counts as 0, so such a line sorts ahead of number 1 and does not
// stop the merge.
int IntField(const std::string& line, const char* key) {
    const nlohmann::json value = nlohmann::json::parse(line);
    return value.contains(key) && value[key].is_number_integer() ? value[key].get<int>() : 0;
}

}  // namespace

bool PrepareOutputFolder(const fs::path& dir, std::string& error) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) {
            error = "'" + dir.string() + "' is not a folder";
            return false;
        }
        // Only the careers' scratch folder is left by a first run that was stopped before it finished.
        bool ours = fs::exists(dir / c_planFile, ec);
        // Starts from true so that an empty folder passes; a single entry other than the scratch
        // folder turns it false for good.
        if (!ours) {
            ours = true;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
                ours = ours && entry.path().filename() == c_scratchFolder;
        }
        if (!ours) {
            error =
                "'" + dir.string() + "' holds files that are not a simulation's; give an empty or new folder";
            return false;
        }
        return true;
    }
    if (!fs::create_directories(dir, ec)) {
        error = "cannot create '" + dir.string() + "': " + ec.message();
        return false;
    }
    return true;
}

// The temporary file lies in the target's own folder, so the rename stays within one file system,
// and a failed write leaves the old file as it was.
bool WriteTextFile(const fs::path& file, const std::string& text, std::string& error) {
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes the buffered text out before the test, so that a full disk shows up here; an
        // error met in the stream's destructor would go unnoticed. The block then closes the file
        // before it is renamed.
        out.flush();
        if (!out) {
            error = "cannot write '" + temporary.string() + "'";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot rename '" + temporary.string() + "': " + ec.message();
        return false;
    }
    return true;
}

bool WriteRawData(const fs::path& dir, const nlohmann::ordered_json& plan, const SimulationData& data,
                  std::string& error) {
    // A report of earlier data must not stay next to new data (a shard writes none).
    std::error_code ec;
    // Having no old report to remove is not an error, so ec is not looked at.
    fs::remove(dir / c_reportFile, ec);
    return WriteTextFile(dir / c_roundsFile, Lines(data.Rounds), error) &&
           WriteTextFile(dir / c_careersFile, Lines(data.Careers), error) &&
           WriteTextFile(dir / c_sheetFile, Lines(data.CarSheet), error) &&
           // The plan last: a folder with a plan is a finished one.
           WriteTextFile(dir / c_planFile, plan.dump(2) + "\n", error);
}

// Adds the lines to data, so callers pass an empty one.
bool ReadRawData(const fs::path& dir, nlohmann::ordered_json& plan, SimulationData& data,
                 std::string& error) {
    std::ifstream in(dir / c_planFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !nlohmann::json::accept(text.str())) {
        error = "'" + (dir / c_planFile).string() + "' is missing or not JSON";
        return false;
    }
    plan = nlohmann::ordered_json::parse(text.str());
    // MergeShards reads both entries of \"shard\" by position, so a plan without exactly two is
    // turned away here.
    if (!plan.is_object() || !plan.contains("shard") || !plan["shard"].is_array() ||
        plan["shard"].size() != 2) {
        error = "'" + (dir / c_planFile).string() + "' is not a simulation plan";
        return false;
    }
    return ReadLines(dir / c_roundsFile, data.Rounds, error) &&
           ReadLines(dir / c_careersFile, data.Careers, error) &&
           ReadLines(dir / c_sheetFile, data.CarSheet, error);
}

// Gathers everything in local variables and hands it over at the end, so a failed merge leaves
// plan and data unchanged.
bool MergeShards(const fs::path& dir, nlohmann::ordered_json& plan, SimulationData& data,
                 std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "'" + dir.string() + "' is not a folder";
        return false;
    }
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory() && fs::exists(entry.path() / c_planFile)) folders.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting makes the folder that the others are
    // compared with the same each time.
    std::sort(folders.begin(), folders.end());
    if (folders.empty()) {
        error = "'" + dir.string() + "' holds no shard folders (sub-folders with a plan.json)";
        return false;
    }
    std::map<int, fs::path> shards;
    nlohmann::ordered_json common;
    int count = 0;
    SimulationData all;
    for (const fs::path& folder : folders) {
        nlohmann::ordered_json shardPlan;
        SimulationData shardData;
        if (!ReadRawData(folder, shardPlan, shardData, error)) return false;
        const int index = shardPlan["shard"][0].get<int>();
        const int of = shardPlan["shard"][1].get<int>();
        // Set alike in each plan so that shards of one plan compare equal: [2,4] and [3,4] both
        // become [1,1]. The totals are compared through count, and the common plan already reads
        // as shard 1 of 1.
        shardPlan["shard"] = {1, 1};
        if (common.is_null()) {
            common = shardPlan;
            count = of;
        } else if (shardPlan != common || of != count) {
            error = "'" + folder.string() + "' is a shard of another plan than '" + folders.front().string() +
                    "'";
            return false;
        }
        // A failed emplace keeps the earlier entry, so shards[index] in the message names the
        // folder that came first.
        if (!shards.emplace(index, folder).second) {
            error = "shard " + std::to_string(index) + " is both in '" + shards[index].string() + "' and '" +
                    folder.string() + "'";
            return false;
        }
        for (auto lines : {&SimulationData::Rounds, &SimulationData::Careers, &SimulationData::CarSheet})
            (all.*lines).insert((all.*lines).end(), (shardData.*lines).begin(), (shardData.*lines).end());
    }
    for (int i = 1; i <= count; ++i) {
        if (!shards.count(i)) {
            error = "shard " + std::to_string(i) + " of " + std::to_string(count) + " is missing from '" +
                    dir.string() + "'";
            return false;
        }
    }
    // Numbers 1 to count are all present by now, so a different size means extra ones, such as a
    // shard 5 beside 1, 2 and 3 of 3.
    if (static_cast<int>(shards.size()) != count) {
        error = "'" + dir.string() + "' holds shards numbered past " + std::to_string(count);
        return false;
    }
    // The order one machine writes: careers by number, their rounds in order, the sheet in plan order.
    auto byCareer = [](const std::string& a, const std::string& b) {
        // Compared as numbers, so career 10 follows career 9, where text order would put it before
        // 2.
        const int ca = IntField(a, "career"), cb = IntField(b, "career");
        return ca != cb ? ca < cb : IntField(a, "round") < IntField(b, "round");
    };
    std::stable_sort(all.Rounds.begin(), all.Rounds.end(), byCareer);
    std::stable_sort(all.Careers.begin(), all.Careers.end(), byCareer);
    std::map<std::pair<std::string, int>, size_t> sheetOrder;
    const std::vector<CarSheetEntry> sheet = CarSheetPlan();
    for (size_t i = 0; i < sheet.size(); ++i)
        sheetOrder[{sheet[i].Car, sheet[i].Level}] = i;
    auto sheetKey = [&](const std::string& line) {
        const nlohmann::json value = nlohmann::json::parse(line);
        const auto found = sheetOrder.find({value.value("car", ""), value.value("level", 0)});
        // A car and level that the sheet plan does not list get the position past its end, so they
        // go last, and the stable sort keeps their order among themselves.
        return found == sheetOrder.end() ? sheet.size() : found->second;
    };
    std::stable_sort(all.CarSheet.begin(), all.CarSheet.end(),
                     [&](const std::string& a, const std::string& b) { return sheetKey(a) < sheetKey(b); });
    plan = common;
    data = std::move(all);
    return true;
}

}  // namespace derby::app
