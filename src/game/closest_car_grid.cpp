#include "game/closest_car_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/nearest_car_scan.h"
#include "vehicles/car.h"

namespace {

// Cell side in metres. A power of two, so a coordinate's cell (x / side, floored) is exact (denormals
// aside) and the distance bound below needs no slack for it. Cars are about 4 m long; of 8 and 16 m
// cells, 16 m cost a quarter fewer instructions per search in a 200-car round.
constexpr float c_cellSize = 16.0f;
constexpr double c_cellSizeD = c_cellSize;
// Beyond this distance from the origin (metres, on x or z) a car is kept off the grid.
constexpr float c_gridReach = 1048576.0f;

}  // namespace

ClosestCarGrid::~ClosestCarGrid() {
    Clear();
}

void ClosestCarGrid::Clear() {
    for (const engine::Transform* node : m_nodes) {
        if (node) node->SetPoseWatch(nullptr, 0);
    }
    m_cars.clear();
    m_nodes.clear();
    m_positions.clear();
    m_cellOf.clear();
    m_next.clear();
    m_previous.clear();
    std::fill(m_heads.begin(), m_heads.end(), c_none);
    m_stale.clear();
    m_isStale.clear();
}

void ClosestCarGrid::Reset(const std::vector<Car*>& cars) {
    Clear();
    const size_t count = cars.size();
    m_cars = cars;
    m_nodes.resize(count);
    m_positions.resize(count);
    m_cellOf.assign(count, c_none);
    m_next.assign(count, c_none);
    m_previous.assign(count, c_none);
    m_isStale.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        const engine::Transform* node = cars[i]->PositionNode();
        m_nodes[i] = node;
        // Watched before it is read: the read leaves the cache valid, so the next move reports.
        node->SetPoseWatch(this, static_cast<uint32_t>(i));
        Refile(static_cast<uint32_t>(i));
    }
}

void ClosestCarGrid::Follow(const std::vector<Car*>& cars) {
    bool same = cars == m_cars;
    for (size_t i = 0; same && i < cars.size(); ++i)
        same = cars[i]->PositionNode() == m_nodes[i];
    if (!same) Reset(cars);
}

void ClosestCarGrid::OnPoseStale(uint32_t tag) {
    if (tag >= m_isStale.size() || m_isStale[tag]) return;
    m_isStale[tag] = true;
    m_stale.push_back(tag);
}

void ClosestCarGrid::OnWatchedNodeGone(uint32_t tag) {
    if (tag >= m_nodes.size()) return;
    m_nodes[tag] = nullptr;
    Unlink(tag);
}

bool ClosestCarGrid::OnGrid(const engine::Vector3& p) {
    // False for NaN too.
    return std::fabs(p.x) < c_gridReach && std::fabs(p.z) < c_gridReach;
}

ClosestCarGrid::Cell ClosestCarGrid::CellOf(const engine::Vector3& p) {
    return {static_cast<int>(std::floor(p.x / c_cellSize)), static_cast<int>(std::floor(p.z / c_cellSize))};
}

void ClosestCarGrid::Link(uint32_t index, int cell) {
    m_cellOf[index] = cell;
    m_previous[index] = c_none;
    m_next[index] = m_heads[cell];
    if (m_heads[cell] != c_none) m_previous[m_heads[cell]] = static_cast<int>(index);
    m_heads[cell] = static_cast<int>(index);
}

void ClosestCarGrid::Unlink(uint32_t index) {
    const int cell = m_cellOf[index];
    if (cell == c_none) return;
    const int previous = m_previous[index];
    const int next = m_next[index];
    if (previous != c_none)
        m_next[previous] = next;
    else
        m_heads[cell] = next;
    if (next != c_none) m_previous[next] = previous;
    m_cellOf[index] = c_none;
}

void ClosestCarGrid::Refile(uint32_t index) {
    const engine::Transform* node = m_nodes[index];
    if (!node) return;
    const engine::Vector3 p = node->GetPosition();
    m_positions[index] = p;
    int cell = c_farCell;
    if (OnGrid(p)) {
        const Cell c = CellOf(p);
        cell = CellIndex(c.x, c.z);
    }
    if (cell == m_cellOf[index]) return;
    Unlink(index);
    Link(index, cell);
}

Car* ClosestCarGrid::ScanFiled(const Car* car, const engine::Vector3& from, float& distance) const {
    // A car whose node is gone is off the grid, and not touched.
    return ScanNearestCar(
        m_cars, car, from, [this](size_t i) { return m_positions[i]; }, distance,
        [this](size_t i) { return m_cellOf[i] == c_none; });
}

Car* ClosestCarGrid::Find(const Car* car, float& distance) {
    // The cars that moved since they were filed: the positions below are then all exact and current.
    for (const uint32_t index : m_stale) {
        m_isStale[index] = false;
        Refile(index);
    }
    m_stale.clear();

    const engine::Vector3 from = car->GetPosition();
    if (!OnGrid(from)) return ScanFiled(car, from, distance);

    float best = std::numeric_limits<float>::max();
    int bestIndex = c_none;
    // Tests the cars of one cell against the best so far, by (squared distance, list index).
    auto testCell = [&](int cell) {
        for (int i = m_heads[cell]; i != c_none; i = m_next[i]) {
            Car* other = m_cars[i];
            if (other == car) continue;
            const engine::Vector3 offset = m_positions[i] - from;
            const float d = glm::dot(offset, offset);  // as the plain scan computes it
            // Nearer, or as near and earlier in the list: the scan keeps the first of equal distances.
            if ((d < best || (d == best && i < bestIndex)) && other->Alive()) {
                best = d;
                bestIndex = i;
            }
        }
    };
    testCell(c_farCell);
    const Cell centre = CellOf(from);
    // Past this many cells the field is sparse around the car (few cars left, far apart): the scan of
    // the filed positions is then cheaper, and answers the same.
    const int cellBudget = std::max(64, 2 * static_cast<int>(m_cars.size()));
    const int maxRing = (c_gridSide - 1) / 2;  // a wider ring would come round the wrapped grid
    int visited = 0;
    for (int r = 0;; ++r) {
        if (r > maxRing || visited > cellBudget) return ScanFiled(car, from, distance);
        if (r == 0) {
            testCell(CellIndex(centre.x, centre.z));
            visited = 1;
        } else {
            for (int x = centre.x - r; x <= centre.x + r; ++x) {
                testCell(CellIndex(x, centre.z - r));
                testCell(CellIndex(x, centre.z + r));
            }
            for (int z = centre.z - r + 1; z <= centre.z + r - 1; ++z) {
                testCell(CellIndex(centre.x - r, z));
                testCell(CellIndex(centre.x + r, z));
            }
            visited += 8 * r;
        }
        // Every car not yet tested lies outside the searched block of cells, at least `gap` away on x or
        // z, so its squared distance is at least gap². The margins below only make the bound smaller:
        // 1 mm for a denormal coordinate whose cell rounds the wrong way, a part in 10^6 for the scan's
        // float rounding (a few parts in 10^7). Stop only when the bound exceeds the best: an equal
        // distance could still win from an earlier place in the list.
        const double fx = from.x;
        const double fz = from.z;
        const double gap =
            std::min(std::min(fx - (centre.x - r) * c_cellSizeD, (centre.x + r + 1) * c_cellSizeD - fx),
                     std::min(fz - (centre.z - r) * c_cellSizeD, (centre.z + r + 1) * c_cellSizeD - fz));
        const double bound = gap * (1.0 - 1e-9) - 1e-3;
        if (bound > 0.0 && bound * bound * (1.0 - 1e-6) > static_cast<double>(best)) break;
    }
    distance = std::sqrt(best);
    return bestIndex == c_none ? nullptr : m_cars[bestIndex];
}

Car* ClosestCarGrid::Scan(const std::vector<Car*>& cars, const Car* car, float& distance) {
    return ScanNearestCar(
        cars, car, car->GetPosition(), [&cars](size_t i) { return cars[i]->GetPosition(); }, distance);
}
