#pragma once
// Answers the computer pilots' sensors in game code instead of through Bullet's trigger pairs. Once per
// fixed step, after the physics step and its callbacks, the box of every enabled sensor is tested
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

#include "engine/base/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"

namespace engine {
class BoxCollider;
class Collider;
class Transform;
}  // namespace engine

// What the field asks of a sensor (the computer pilot's CarSensor, a component): its box, of full extents
// GetBoxSize() around GetBoxCenter() in its own object's frame, and where the reports go.
class FieldSensor {
public:
    virtual const engine::Transform* SensorTransform() const = 0;
    virtual const engine::Vector3& GetBoxCenter() const = 0;
    virtual const engine::Vector3& GetBoxSize() const = 0;
    virtual void OnTriggerEnter(engine::Collider* other) = 0;
    virtual void OnTriggerExit(engine::Collider* other) = 0;

protected:
    ~FieldSensor() = default;
};

class CarSensorField : public engine::WorldSystem {
public:
    // Grid cells are squares of this side (units): about the ground-plane size of a car's sensors together,
    // so that one car's query meets a few cells.
    // The cells are hashed into a table sized to the number of trigger boxes, so the field costs the
    // same however far apart the cars are spread (a grown arena, a car flung off it).
    static constexpr float c_cellSize = 16.0f;
    // A trigger box covering more cells than this is met by every query instead of being filed.
    static constexpr int c_maxCellsPerBox = 16;

    explicit CarSensorField(engine::World& world);

    void OnFixedStep(float fixedDeltaTime) override;

    // Called by a sensor when it is enabled / disabled or destroyed. `anchor` is an ancestor (or the
    // sensor's own transform) that carries the sensor: the sensor's pose below it is kept from step to step
    // while nothing between the two is edited, so a rig of sensors costs one world pose per step.
    void AddSensor(FieldSensor* sensor, const engine::Transform* anchor);
    void RemoveSensor(FieldSensor* sensor);
    // Called by a registered sensor whose box (GetBoxCenter / GetBoxSize) changed: the field keeps a copy.
    void BoxChanged(FieldSensor* sensor);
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

    // The cheap test that spares the exact one: a box's extent along the three axes of a frame (the
    // columns of `axes`, orthonormal) placed at `origin`, as centre and half-widths in that frame.
    struct FrameBounds {
        engine::Vector3 Center{0.0f};
        engine::Vector3 Half{0.0f};
    };
    static FrameBounds BoundsIn(const glm::mat3& axes, const engine::Vector3& origin, const Box& box);
    // Whether two boxes' bounds in one frame are apart along one of its axes by more than `slack`, which
    // must cover what rounding in the exact test and in the bounds could make up. Then the exact test
    // (Overlap, and the ground-plane bounds around it) cannot find the boxes overlapping.
    static bool ClearlyApart(const FrameBounds& a, const FrameBounds& b, float slack);
    // Whether a point (a trigger's centre) lies inside a box's bounds in a frame by more than `slack`: for
    // a box turned like the frame, the exact test then finds any box around that point overlapping it.
    static bool ClearlyInside(const FrameBounds& box, const engine::Vector3& point, float slack);

private:
    struct Inside {
        uint64_t Id = 0;  // the trigger's physics id: the order of one sensor's events
        engine::Ref<engine::BoxCollider> Trigger;
    };
    struct SensorEntry {
        FieldSensor* Sensor = nullptr;
        const engine::Transform* Own = nullptr;  // the sensor's transform
        const engine::Transform* Anchor = nullptr;
        // The sensor's box (a copy, renewed by BoxChanged), its placement in the anchor's frame, and the
        // latest edit of the nodes between the two when it was composed (Transform::LastEdit).
        engine::Vector3 BoxCenter{0.0f};
        engine::Vector3 BoxSize{1.0f};
        engine::Vector3 Position{0.0f};
        engine::Quaternion Rotation{1, 0, 0, 0};
        engine::Vector3 Scale{1.0f};
        // The box's centre in the anchor's frame, before the anchor's own scale.
        engine::Vector3 FrameCenter{0.0f};
        // Whether the box is turned like its anchor (no rotation between them): then its bounds along the
        // anchor's axes are its own faces and the cheap test is used.
        bool Aligned = false;
        float Reach = 0.0f;  // farthest point of the box from the anchor, in the anchor's units
        uint64_t ComposedAt = 0;
        bool Composed = false;
        // The box's bounds along the anchor's axes at the anchor's scale BoundsScale (for a turned box, the
        // ball around its corners), and the rounding slack they bring to the cheap test.
        FrameBounds Bounds;
        float BoundsSlack = 0.0f;
        engine::Vector3 BoundsScale{0.0f};
        bool BoundsFinite = false;
        bool Bounded = false;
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
        int32_t CellX0 = 0, CellX1 = 0, CellZ0 = 0, CellZ1 = 0;  // the cells the bounds cover
        bool Filed = false;                                      // in the grid, else met by every query
    };

    void FileTriggers();
    // Triggers whose bounds meet the ground-plane rectangle, each once.
    void Gather(float minX, float maxX, float minZ, float maxZ, std::vector<uint32_t>& found);
    // Adds the candidates overlapping the sensor's box to `hits`, then sorts them by ascending trigger id.
    void Test(const Box& sensor, const std::vector<uint32_t>& candidates, std::vector<uint32_t>& hits);
    void SortById(std::vector<uint32_t>& hits) const;
    // Renews the sensor's bounds along its anchor's axes when the anchor's scale changed.
    static void Bound(SensorEntry& entry, const AnchorPose& anchor);
    // The bounds of this run's candidates along its anchor's axes, for the cheap test of each sensor.
    void BoundCandidates(const AnchorPose& anchor);
    // The candidates overlapping the box of a sensor still below the run's anchor, into m_hits: those the
    // cheap test cannot rule out go to the exact one.
    void Resolve(const SensorEntry& entry, const AnchorPose& anchor);
    void Update(SensorEntry& entry, const std::vector<uint32_t>& hits);

    std::vector<SensorEntry> m_sensors;
    std::vector<engine::Ref<engine::BoxCollider>> m_triggers;
    // This step's trigger boxes and their hashed grid: bucket -> range of m_bucketItems (counting-sort
    // layout), a box once in the bucket of each cell it covers; boxes too wide to file, met by every query.
    std::vector<TriggerBox> m_boxes;
    std::vector<uint32_t> m_bucketStart;
    std::vector<uint32_t> m_bucketItems;
    std::vector<uint32_t> m_wide;
    uint32_t m_bucketMask = 0;
    std::vector<uint32_t> m_stamp;  // per box: the last query that met it
    uint32_t m_query = 0;
    // Scratch.
    std::vector<uint32_t> m_candidates, m_strays, m_hits, m_kept;
    glm::mat3 m_anchorAxes{1.0f};
    std::vector<FrameBounds> m_candidateBounds;
    std::vector<float> m_candidateSlack;
    std::vector<Inside> m_next;
};
