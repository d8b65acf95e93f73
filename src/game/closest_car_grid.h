#pragma once
// The computer pilots' nearest-car search over a grid of the cars' positions, answering exactly as the
// plain scan of the field does: the living car (not the searching one) at the smallest squared distance,
// the earlier of the list on equal distances, none when no car is nearer than FLT_MAX.
//
// The cars move between two searches of one frame (each car's own update runs between its neighbours'
// pilots), so the grid is kept current instead of being built once: every car's position node reports
// when its world pose goes stale (engine::PoseWatch), and each search first files again the cars that
// reported, reading their exact positions. Rings of cells are then searched outward until no cell left
// can hold a car at or below the best distance found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/transform.h"

class Car;

class ClosestCarGrid final : public engine::PoseWatch {
public:
    ClosestCarGrid() = default;
    ~ClosestCarGrid();
    // A copy (of a cloned manager) starts empty: the nodes report to one grid only.
    ClosestCarGrid(const ClosestCarGrid&) : ClosestCarGrid() {}
    ClosestCarGrid& operator=(const ClosestCarGrid&) = delete;

    // How many cars are filed (0 until the first Reset).
    size_t Size() const { return m_cars.size(); }

    // Files every car of the field afresh (their position nodes, their positions) and watches the nodes.
    // The cars must live while they are filed; a node that goes first only takes its car off the grid.
    void Reset(const std::vector<Car*>& cars);
    // Reset, unless the field and its position nodes are the ones filed (their moves are then known).
    void Follow(const std::vector<Car*>& cars);
    // Stops watching and forgets the field.
    void Clear();

    Car* Find(const Car* car, float& distance);

    // The plain scan over the field, the reference the grid answers like.
    static Car* Scan(const std::vector<Car*>& cars, const Car* car, float& distance);

    void OnPoseStale(uint32_t tag) override;
    void OnWatchedNodeGone(uint32_t tag) override;

private:
    static constexpr int c_gridBits = 6;  // 64 x 64 cells, wrapped: cars 1024 m apart may share one
    static constexpr int c_gridSide = 1 << c_gridBits;
    static constexpr int c_farCell = c_gridSide * c_gridSide;  // the cell of cars off the grid's reach
    static constexpr int c_none = -1;

    struct Cell {
        int x;
        int z;
    };

    void Refile(uint32_t index);
    void Link(uint32_t index, int cell);
    void Unlink(uint32_t index);
    // Whether a position is close enough to the origin for its cell to be computed (finite, and where a
    // cell's coordinates fit an int with room to spare); the others are in c_farCell, always searched.
    static bool OnGrid(const engine::Vector3& p);
    static Cell CellOf(const engine::Vector3& p);
    static int CellIndex(int x, int z) {
        return ((x & (c_gridSide - 1)) << c_gridBits) | (z & (c_gridSide - 1));
    }
    Car* ScanFiled(const Car* car, const engine::Vector3& from, float& distance) const;

    std::vector<Car*> m_cars;
    std::vector<const engine::Transform*> m_nodes;  // null once a node is gone
    std::vector<engine::Vector3> m_positions;       // each node's world position when last filed
    std::vector<int> m_cellOf;                      // each car's cell
    std::vector<int> m_next;                        // the cars of a cell, linked both ways
    std::vector<int> m_previous;
    std::vector<int> m_heads = std::vector<int>(c_farCell + 1, c_none);
    std::vector<uint32_t> m_stale;  // cars whose node reported since they were last filed
    std::vector<bool> m_isStale;
};
