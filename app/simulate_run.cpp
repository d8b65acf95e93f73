/*
 * Runs one shard of a simulation on several threads and collects its result lines. ShardTasks
 * picks this shard's careers and car-sheet entries, and the workers in RunSimulation claim them
 * one at a time through a shared atomic counter. Each worker writes only to the slot of the task
 * it claimed, so the results need no lock. Progress runs beside them on a thread of its own and
 * reads atomic counters. Once all workers have joined, the slots are copied out in task order.
 */
#include "app/simulate_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <variant>

#include "app/simulate_car_sheet.h"
#include "app/simulate_career.h"

namespace derby::app {

namespace {

// One piece of work of the shard: a career or a car-sheet entry.
using Task = std::variant<CareerPlan, CarSheetEntry>;

std::vector<Task> ShardTasks(const SimulateOptions& options) {
    std::vector<Task> tasks;
    int index = 0;
    // Careers are numbered policy by policy; career c of every policy has the same seed, so that the
    // policies are compared on the same rounds' luck.
    for (SpendingPolicy policy : options.Policies) {
        for (int c = 0; c < options.Careers; ++c, ++index) {
            // Deals the careers out in turn; ShardIndex counts from 1. Shard 2 of 3 takes indexes
            // 1, 4, 7 and so on. The index also advances for skipped careers, so a career has the
            // same number however many shards there are.
            if (index % options.ShardCount != options.ShardIndex - 1) continue;
            CareerPlan plan;
            plan.Index = index;
            plan.Policy = policy;
            plan.Seed = options.Seed + static_cast<uint32_t>(c);
            plan.Rounds = options.Rounds;
            plan.Cars = options.Cars;
            tasks.emplace_back(plan);
        }
    }
    if (options.CarSheet) {
        const std::vector<CarSheetEntry> sheet = CarSheetPlan();
        for (size_t e = 0; e < sheet.size(); ++e) {
            // Entries are dealt out by their own position in the plan, starting again from 0, so
            // the number of careers does not affect which shard measures which entry.
            if (static_cast<int>(e % static_cast<size_t>(options.ShardCount)) == options.ShardIndex - 1)
                tasks.emplace_back(sheet[e]);
        }
    }
    return tasks;
}

// Rounds to whole seconds before choosing the form: 3725 gives "1h02m", 200 gives "3m20s", and
// 3599.6 becomes 3600 and shows as "1h00m".
std::string Duration(double seconds) {
    char text[32];
    const long total = static_cast<long>(seconds + 0.5);
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", total / 3600, (total / 60) % 60);
    else
        std::snprintf(text, sizeof text, "%ldm%02lds", total / 60, total % 60);
    return text;
}

// Progress on the terminal, twice a second: careers done, rounds per second, time left. Silent when
// stderr is not a terminal (a pipe or a file gets no carriage-return lines).
class Progress {
public:
    Progress(int careers, long long rounds) : m_careers(careers), m_rounds(rounds) {
        if (!isatty(STDERR_FILENO)) return;
        m_thread = std::thread([this] { Run(); });
    }
    // Sets the flag under the mutex so that the waiting thread cannot miss the wake-up between its
    // check and its sleep. The last Print comes after the join, so it shows the final counts and
    // no other thread is printing.
    ~Progress() {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        Print();
        std::fputc('\n', stderr);
    }
    void RoundDone() { ++m_roundsDone; }
    void CareerDone() { ++m_careersDone; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait releases the mutex while it sleeps and returns true as soon as m_stop is set,
        // so shutdown does not have to sit out the half second.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stop; }))
            Print();
    }
    void Print() {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        const long long done = m_roundsDone.load();
        const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
        // Assumes the remaining rounds go at the average rate so far: 200 of 1000 rounds in 50 s
        // is 4 per second, so 800 more take 200 s. Until the first round is done there is no rate
        // and a "?" is shown.
        const std::string left = rate > 0.0 ? Duration(static_cast<double>(m_rounds - done) / rate) : "?";
        std::fprintf(
            stderr, "\rderby: careers %d/%d, rounds %lld/%lld, %.1f rounds/s, %s elapsed, %s left   ",
            m_careersDone.load(), m_careers, done, m_rounds, rate, Duration(elapsed).c_str(), left.c_str());
        std::fflush(stderr);
    }
    const int m_careers;
    const long long m_rounds;
    std::atomic<int> m_careersDone{0};
    std::atomic<long long> m_roundsDone{0};
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

nlohmann::ordered_json PlanJson(const SimulateOptions& options) {
    nlohmann::ordered_json policies = nlohmann::ordered_json::array();
    for (SpendingPolicy policy : options.Policies)
        policies.push_back(std::string(PolicyName(policy)));
    return {{"careers", options.Careers},
            {"rounds", options.Rounds},
            {"seed", options.Seed},
            {"policies", policies},
            {"cars", options.Cars ? nlohmann::ordered_json(*options.Cars) : nlohmann::ordered_json()},
            {"car_sheet", options.CarSheet},
            {"shard", {options.ShardIndex, options.ShardCount}}};
}

// Returns false with the first failed career in task order named in error. By then every task has
// run, and data may already hold the lines of the careers before it.
bool RunSimulation(const SimulateOptions& options, const std::filesystem::path& contentDir,
                   const std::filesystem::path& scratch, SimulationData& data, std::string& error) {
    const std::vector<Task> tasks = ShardTasks(options);
    int careers = 0;
    for (const Task& task : tasks)
        careers += std::holds_alternative<CareerPlan>(task) ? 1 : 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than tasks. Without a positive Jobs the core count is used, raised to at
    // least 1 because hardware_concurrency may return 0.
    const size_t jobs = std::min(
        tasks.size(), static_cast<size_t>(options.Jobs > 0 ? static_cast<unsigned>(options.Jobs) : cores));

    std::vector<CareerResult> careerResults(tasks.size());
    std::vector<std::string> sheetLines(tasks.size());
    std::atomic<size_t> next{0};
    {
        // The block makes Progress outlive the workers that call it and finish its last line
        // before the results are gathered. Its totals cover careers only, not sheet entries.
        Progress progress(careers, static_cast<long long>(careers) * options.Rounds);
        auto worker = [&] {
            for (size_t i = next++; i < tasks.size(); i = next++) {
                if (const auto* plan = std::get_if<CareerPlan>(&tasks[i])) {
                    careerResults[i] = PlayCareer(*plan, contentDir, scratch, [&] { progress.RoundDone(); });
                    progress.CareerDone();
                } else {
                    sheetLines[i] = MeasureCarSheetEntry(std::get<CarSheetEntry>(tasks[i]), contentDir);
                }
            }
        };
        std::vector<std::thread> threads;
        for (size_t j = 1; j < jobs; ++j)
            threads.emplace_back(worker);
        // The calling thread works too, which is why the loop above starts at 1. With no tasks it
        // returns at once.
        worker();
        for (std::thread& thread : threads)
            thread.join();
    }

    // Copying in task order, not in order of completion, keeps the order of the lines independent
    // of the number of threads and their timing.
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (const auto* plan = std::get_if<CareerPlan>(&tasks[i])) {
            const CareerResult& result = careerResults[i];
            if (!result.Ok) {
                error = "career " + std::to_string(plan->Index) + ": " + result.Error;
                return false;
            }
            data.Rounds.insert(data.Rounds.end(), result.RoundLines.begin(), result.RoundLines.end());
            data.Careers.push_back(result.CareerLine);
        } else {
            data.CarSheet.push_back(sheetLines[i]);
        }
    }
    return true;
}

}  // namespace derby::app
