#pragma once
// Answers the computer pilots' sensors in game code instead of through Bullet's trigger pairs. Once per
// fixed step, after the physics step and its callbacks, the box of every enabled CarSensor is tested
// against the trigger boxes of the enabled cars, which are filed for that step in a uniform grid over the
// ground plane: the cost grows with the cars and their neighbours, not with every pair of cars.
//
// A sensor hears what the physics system's trigger dispatch told it: OnTriggerEnter(trigger) when a car's
// trigger box starts to overlap its box, OnTriggerExit(trigger) when it stops overlapping or the trigger is
// disabled, OnTriggerExit(nullptr) when the trigger was destroyed. One sensor's events of a step come in
// ascending order of the triggers' physics ids; a sensor that is not active hears nothing and starts
// afresh (every overlapping trigger enters) when it is enabled again.
#include <cstdint>
#include <vector>

#include "engine/scene/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"

class CarSensor;

namespace engine {
class BoxCollider;
class Transform;
}  // namespace engine

class CarSensorField : public engine::WorldSystem {
public:
    // Grid cells are squares of this side (units): about a car's length plus its far sensors' reach / 2.
    static constexpr float c_cellSize = 8.0f;
    // At most this many cells a side; a field spread wider gets larger cells.
    static constexpr int c_maxCellsPerSide = 256;

    explicit CarSensorField(engine::World& world);

    void OnFixedStep(float fixedDeltaTime) override;

    // Called by CarSensor when it is enabled / disabled or destroyed. `anchor` is an ancestor (or the
    // sensor's own transform) that carries the sensor: the sensor's pose below it is kept from step to step
    // while nothing between the two is edited, so a rig of sensors costs one world pose per step.
    void AddSensor(CarSensor* sensor, const engine::Transform* anchor);
    void RemoveSensor(CarSensor* sensor);
    // Called by Car when it is enabled / disabled: the box by which sensors see it ("CarTrigger").
    void AddCarTrigger(engine::BoxCollider* trigger);
    void RemoveCarTrigger(engine::BoxCollider* trigger);

    // An oriented box in world space.
    struct Box {
        engine::Vector3 Center{0.0f};
        engine::Vector3 Axes[3] = {engine::Vector3(1, 0, 0), engine::Vector3(0, 1, 0),
                                   engine::Vector3(0, 0, 1)};
        engine::Vector3 Half{0.0f};
    };
    // World box of a box of full extents `size` around `center` (local) on `transform`, scaled per axis by
    // its lossy scale (as the physics system builds a box collider's shape).
    static Box WorldBox(const engine::Transform& transform, const engine::Vector3& center,
                        const engine::Vector3& size);
    // World pose of a sensor's anchor for one step.
    struct AnchorPose {
        engine::Vector3 Position{0.0f};
        engine::Quaternion Rotation{1, 0, 0, 0};
        engine::Vector3 Scale{1.0f};
    };
    // Whether two boxes overlap (separating-axis test; boxes that only touch along a face count as apart).
    static bool Overlap(const Box& a, const Box& b);

private:
    struct Inside {
        uint64_t Id = 0;  // the trigger's physics id: the order of one sensor's events
        engine::Ref<engine::BoxCollider> Trigger;
    };
    struct SensorEntry {
        CarSensor* Sensor = nullptr;
        const engine::Transform* Anchor = nullptr;
        // The sensor's placement in the anchor's frame, and the latest edit of the nodes between the two
        // when it was composed (Transform::LastEdit).
        engine::Vector3 Position{0.0f};
        engine::Quaternion Rotation{1, 0, 0, 0};
        engine::Vector3 Scale{1.0f};
        float Reach = 0.0f;  // farthest point of the box from the anchor, in the anchor's units
        uint64_t ComposedAt = 0;
        bool Composed = false;
        std::vector<Inside> Touching;  // ascending Id
    };
    // Renews the sensor's placement below its anchor when a node between them was edited.
    static void Compose(SensorEntry& entry);
    // This step's world box of a sensor.
    static Box Place(const SensorEntry& entry, const AnchorPose& anchor);
    struct TriggerBox {
        engine::BoxCollider* Trigger = nullptr;
        uint64_t Id = 0;
        Box Shape;
        float MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0;
    };

    void FileTriggers();
    // Triggers whose bounds meet the ground-plane rectangle, each once.
    void Gather(float minX, float maxX, float minZ, float maxZ, std::vector<uint32_t>& found);
    // The candidates overlapping the sensor's box, by ascending trigger id.
    void Test(const Box& sensor, const std::vector<uint32_t>& candidates, std::vector<uint32_t>& hits);
    void Update(SensorEntry& entry, const std::vector<uint32_t>& hits);

    std::vector<SensorEntry> m_sensors;
    std::vector<engine::Ref<engine::BoxCollider>> m_triggers;
    // This step's trigger boxes and their grid (cell -> range of m_cellItems, counting-sort layout).
    std::vector<TriggerBox> m_boxes;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellItems;
    std::vector<uint32_t> m_stamp;  // per box: the last query that met it
    uint32_t m_query = 0;
    float m_originX = 0, m_originZ = 0, m_cell = c_cellSize;
    int m_cellsX = 0, m_cellsZ = 0;
    std::vector<uint32_t> m_candidates, m_strays, m_hits;  // scratch
};
