#include "pilots/car_sensor_field.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "pilots/car_sensor.h"

namespace {

using engine::Vector3;

// Added to every |cos| between two boxes' axes: keeps the edge-by-edge axes of nearly parallel boxes
// (whose cross product is almost zero) from reporting a separation that rounding made up.
constexpr float c_parallelSlack = 1e-6f;

float HalfWidthAlong(const CarSensorField::Box& box, int axis) {
    float r = 0.0f;
    for (int i = 0; i < 3; ++i)
        r += std::fabs(box.Axes[i][axis]) * box.Half[i];
    return r;
}

CarSensorField::AnchorPose PoseOf(const engine::Transform& anchor) {
    CarSensorField::AnchorPose pose;
    pose.Position = anchor.GetPosition();
    pose.Rotation = anchor.GetRotation();
    pose.Scale = anchor.GetLossyScale();
    return pose;
}

float MaxAbs(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

}  // namespace

CarSensorField::CarSensorField(engine::World& world) : WorldSystem(world) {
    // Systems step in creation order: the physics system first, so that a step's sensor events follow
    // its physics callbacks as the trigger dispatch used to order them.
    world.GetSystem<engine::PhysicsSystem>();
}

void CarSensorField::AddSensor(CarSensor* sensor, const engine::Transform* anchor) {
    RemoveSensor(sensor);
    SensorEntry& entry = m_sensors.emplace_back();
    entry.Sensor = sensor;
    entry.Anchor = anchor ? anchor : sensor->GetTransform();
}

void CarSensorField::Compose(SensorEntry& entry) {
    const engine::Transform* own = entry.Sensor->GetTransform();
    uint64_t lastEdit = 0;
    const engine::Transform* node = own;
    for (; node && node != entry.Anchor; node = node->GetParent())
        lastEdit = std::max(lastEdit, node->LastEdit());
    if (!node) {  // moved out from under its anchor: carried by itself from now on
        entry.Anchor = own;
        entry.Composed = false;
        lastEdit = 0;
    }
    if (entry.Composed && lastEdit == entry.ComposedAt) return;
    // Composed from the local placements (as the physics system places a body's parts).
    Vector3 position(0.0f), scale(1.0f);
    engine::Quaternion rotation = engine::Math::Identity;
    for (const engine::Transform* t = own; t != entry.Anchor; t = t->GetParent()) {
        position = t->GetLocalPosition() + t->GetLocalRotation() * (t->GetLocalScale() * position);
        rotation = t->GetLocalRotation() * rotation;
        scale = t->GetLocalScale() * scale;
    }
    entry.Position = position;
    entry.Rotation = glm::normalize(rotation);
    entry.Scale = scale;
    const Vector3 center = position + entry.Rotation * (scale * entry.Sensor->GetBoxCenter());
    entry.Reach = engine::Math::Magnitude(center) +
                  engine::Math::Magnitude(0.5f * entry.Sensor->GetBoxSize() * glm::abs(scale));
    entry.ComposedAt = lastEdit;
    entry.Composed = true;
}

CarSensorField::Box CarSensorField::Place(const SensorEntry& entry, const AnchorPose& anchor) {
    const engine::Quaternion rotation = anchor.Rotation * entry.Rotation;
    Box box;
    box.Center =
        anchor.Position +
        anchor.Rotation *
            (anchor.Scale * (entry.Position + entry.Rotation * (entry.Scale * entry.Sensor->GetBoxCenter())));
    box.Half = 0.5f * entry.Sensor->GetBoxSize() * glm::abs(anchor.Scale * entry.Scale);
    box.Axes[0] = rotation * Vector3(1, 0, 0);
    box.Axes[1] = rotation * Vector3(0, 1, 0);
    box.Axes[2] = rotation * Vector3(0, 0, 1);
    return box;
}

void CarSensorField::RemoveSensor(CarSensor* sensor) {
    m_sensors.erase(std::remove_if(m_sensors.begin(), m_sensors.end(),
                                   [sensor](const SensorEntry& e) { return e.Sensor == sensor; }),
                    m_sensors.end());
}

void CarSensorField::AddCarTrigger(engine::BoxCollider* trigger) {
    if (!trigger) return;
    RemoveCarTrigger(trigger);
    m_triggers.emplace_back(trigger);
}

void CarSensorField::RemoveCarTrigger(engine::BoxCollider* trigger) {
    m_triggers.erase(std::remove_if(m_triggers.begin(), m_triggers.end(),
                                    [trigger](const engine::Ref<engine::BoxCollider>& t) {
                                        return !t || t.Get() == trigger;
                                    }),
                     m_triggers.end());
}

CarSensorField::Box CarSensorField::WorldBox(const engine::Transform& transform, const Vector3& center,
                                             const Vector3& size) {
    const Vector3 position = transform.GetPosition();
    const engine::Quaternion rotation = transform.GetRotation();
    const Vector3 scale = transform.GetLossyScale();
    Box box;
    box.Center = position + rotation * (scale * center);
    box.Half = 0.5f * size * glm::abs(scale);
    box.Axes[0] = rotation * Vector3(1, 0, 0);
    box.Axes[1] = rotation * Vector3(0, 1, 0);
    box.Axes[2] = rotation * Vector3(0, 0, 1);
    return box;
}

bool CarSensorField::Overlap(const Box& a, const Box& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.Axes[i], b.Axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + c_parallelSlack;
        }
    }
    const Vector3 d = b.Center - a.Center;
    const float t[3] = {glm::dot(d, a.Axes[0]), glm::dot(d, a.Axes[1]), glm::dot(d, a.Axes[2])};
    // a's face normals, then b's, then the nine edge-by-edge axes.
    for (int i = 0; i < 3; ++i) {
        const float rb = b.Half[0] * absR[i][0] + b.Half[1] * absR[i][1] + b.Half[2] * absR[i][2];
        if (std::fabs(t[i]) > a.Half[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.Half[0] * absR[0][j] + a.Half[1] * absR[1][j] + a.Half[2] * absR[2][j];
        const float s = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(s) > ra + b.Half[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a.Half[i1] * absR[i2][j] + a.Half[i2] * absR[i1][j];
            const float rb = b.Half[j1] * absR[i][j2] + b.Half[j2] * absR[i][j1];
            const float s = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(s) > ra + rb) return false;
        }
    }
    return true;
}

void CarSensorField::FileTriggers() {
    m_boxes.clear();
    for (const auto& ref : m_triggers) {
        engine::BoxCollider* trigger = ref.Get();
        // Only what the physics world would hold: an enabled collider on an active object.
        if (!trigger || !trigger->IsActiveAndEnabled()) continue;
        TriggerBox& entry = m_boxes.emplace_back();
        entry.Trigger = trigger;
        entry.Id = trigger->GetPhysicsId();
        entry.Shape = WorldBox(*trigger->GetTransform(), trigger->GetCenter(), trigger->GetSize());
        const float hx = HalfWidthAlong(entry.Shape, 0), hz = HalfWidthAlong(entry.Shape, 2);
        entry.MinX = entry.Shape.Center.x - hx;
        entry.MaxX = entry.Shape.Center.x + hx;
        entry.MinZ = entry.Shape.Center.z - hz;
        entry.MaxZ = entry.Shape.Center.z + hz;
    }
    m_stamp.assign(m_boxes.size(), m_query);
    m_cellsX = m_cellsZ = 0;
    if (m_boxes.empty()) return;

    float minX = m_boxes[0].MinX, maxX = m_boxes[0].MaxX, minZ = m_boxes[0].MinZ, maxZ = m_boxes[0].MaxZ;
    for (const TriggerBox& b : m_boxes) {
        minX = std::min(minX, b.MinX);
        maxX = std::max(maxX, b.MaxX);
        minZ = std::min(minZ, b.MinZ);
        maxZ = std::max(maxZ, b.MaxZ);
    }
    const float extent = std::max(maxX - minX, maxZ - minZ);
    m_cell = std::max(c_cellSize, extent / static_cast<float>(c_maxCellsPerSide - 1));
    if (!std::isfinite(m_cell)) m_cell = std::max(c_cellSize, 1e30f);  // a car flung to infinity
    m_originX = minX;
    m_originZ = minZ;
    m_cellsX = std::min(c_maxCellsPerSide, static_cast<int>((maxX - minX) / m_cell) + 1);
    m_cellsZ = std::min(c_maxCellsPerSide, static_cast<int>((maxZ - minZ) / m_cell) + 1);

    auto cellOf = [this](float v, float origin, int cells) {
        const float c = std::floor((v - origin) / m_cell);
        return c < 0.0f ? 0 : (c >= static_cast<float>(cells) ? cells - 1 : static_cast<int>(c));
    };
    // Counting sort: every box goes into each cell its bounds cover.
    m_cellStart.assign(static_cast<size_t>(m_cellsX) * m_cellsZ + 1, 0);
    auto forCells = [&](const TriggerBox& b, auto&& fn) {
        const int x0 = cellOf(b.MinX, m_originX, m_cellsX), x1 = cellOf(b.MaxX, m_originX, m_cellsX);
        const int z0 = cellOf(b.MinZ, m_originZ, m_cellsZ), z1 = cellOf(b.MaxZ, m_originZ, m_cellsZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                fn(static_cast<size_t>(z) * m_cellsX + x);
    };
    for (const TriggerBox& b : m_boxes)
        forCells(b, [&](size_t cell) { ++m_cellStart[cell + 1]; });
    for (size_t i = 1; i < m_cellStart.size(); ++i)
        m_cellStart[i] += m_cellStart[i - 1];
    m_cellItems.resize(m_cellStart.back());
    std::vector<uint32_t>& fill = m_hits;  // scratch: next free slot per cell
    fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (uint32_t i = 0; i < m_boxes.size(); ++i)
        forCells(m_boxes[i], [&](size_t cell) { m_cellItems[fill[cell]++] = i; });
}

void CarSensorField::Gather(float minX, float maxX, float minZ, float maxZ, std::vector<uint32_t>& found) {
    found.clear();
    if (m_cellsX == 0) return;
    const float gridMaxX = m_originX + m_cell * static_cast<float>(m_cellsX);
    const float gridMaxZ = m_originZ + m_cell * static_cast<float>(m_cellsZ);
    // Boxes are filed in the edge cells even when they reach past the grid, so a query is clamped to it
    // only once it is known to meet the grid at all.
    if (maxX < m_originX || maxZ < m_originZ || minX > gridMaxX || minZ > gridMaxZ) return;
    auto cellOf = [this](float v, float origin, int cells) {
        const float c = std::floor((v - origin) / m_cell);
        return c < 0.0f ? 0 : (c >= static_cast<float>(cells) ? cells - 1 : static_cast<int>(c));
    };
    const int x0 = cellOf(minX, m_originX, m_cellsX), x1 = cellOf(maxX, m_originX, m_cellsX);
    const int z0 = cellOf(minZ, m_originZ, m_cellsZ), z1 = cellOf(maxZ, m_originZ, m_cellsZ);
    if (++m_query == 0) {  // wrapped: no stale stamp may match the new query number
        std::fill(m_stamp.begin(), m_stamp.end(), 0u);
        m_query = 1;
    }
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const size_t cell = static_cast<size_t>(z) * m_cellsX + x;
            for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const uint32_t i = m_cellItems[k];
                if (m_stamp[i] == m_query) continue;
                m_stamp[i] = m_query;
                const TriggerBox& b = m_boxes[i];
                if (b.MaxX < minX || b.MinX > maxX || b.MaxZ < minZ || b.MinZ > maxZ) continue;
                found.push_back(i);
            }
        }
    }
}

void CarSensorField::Test(const Box& sensor, const std::vector<uint32_t>& candidates,
                          std::vector<uint32_t>& hits) {
    hits.clear();
    const float hx = HalfWidthAlong(sensor, 0), hz = HalfWidthAlong(sensor, 2);
    const float minX = sensor.Center.x - hx, maxX = sensor.Center.x + hx;
    const float minZ = sensor.Center.z - hz, maxZ = sensor.Center.z + hz;
    for (const uint32_t i : candidates) {
        const TriggerBox& b = m_boxes[i];
        if (b.MaxX < minX || b.MinX > maxX || b.MaxZ < minZ || b.MinZ > maxZ) continue;
        if (Overlap(sensor, b.Shape)) hits.push_back(i);
    }
    std::sort(hits.begin(), hits.end(),
              [this](uint32_t x, uint32_t y) { return m_boxes[x].Id < m_boxes[y].Id; });
}

void CarSensorField::Update(SensorEntry& entry, const std::vector<uint32_t>& hits) {
    if (hits.empty() && entry.Touching.empty()) return;
    CarSensor* sensor = entry.Sensor;
    // Merge of last step's triggers and this step's, both by ascending id: exits and enters in id order.
    std::vector<Inside> next;
    next.reserve(hits.size());
    size_t prev = 0;
    for (const uint32_t i : hits) {
        const TriggerBox& b = m_boxes[i];
        while (prev < entry.Touching.size() && entry.Touching[prev].Id < b.Id)
            sensor->OnTriggerExit(entry.Touching[prev++].Trigger.Get());
        const bool stays = prev < entry.Touching.size() && entry.Touching[prev].Id == b.Id;
        if (stays) ++prev;
        next.push_back({b.Id, engine::Ref<engine::BoxCollider>(b.Trigger)});
        if (!stays) sensor->OnTriggerEnter(b.Trigger);
    }
    for (; prev < entry.Touching.size(); ++prev)
        sensor->OnTriggerExit(entry.Touching[prev].Trigger.Get());
    entry.Touching = std::move(next);
}

void CarSensorField::OnFixedStep(float) {
    if (m_sensors.empty()) return;
    FileTriggers();
    // Sensors that share an anchor (a car's six) are registered one after another: each run of them asks
    // the grid once for the triggers within the reach of all of them, and a car with none near skips the
    // box tests. A sensor's callbacks only note what they heard; they neither add nor remove sensors or
    // triggers.
    for (size_t first = 0; first < m_sensors.size();) {
        const engine::Transform* shared = m_sensors[first].Anchor;
        size_t end = first;
        float reach = 0.0f;
        bool kept = false;  // whether any sensor of the run still has `shared` above it
        for (; end < m_sensors.size() && m_sensors[end].Anchor == shared; ++end) {
            Compose(m_sensors[end]);
            if (m_sensors[end].Anchor != shared) continue;
            kept = true;
            reach = std::max(reach, m_sensors[end].Reach);
        }
        AnchorPose pose;
        if (kept) {
            pose = PoseOf(*shared);
            const float r = reach * MaxAbs(pose.Scale);
            Gather(pose.Position.x - r, pose.Position.x + r, pose.Position.z - r, pose.Position.z + r,
                   m_candidates);
        }
        for (size_t i = first; i < end; ++i) {
            SensorEntry& entry = m_sensors[i];
            if (entry.Anchor != shared) {  // moved out from under its anchor: on its own
                const AnchorPose own = PoseOf(*entry.Anchor);
                const float r = entry.Reach * MaxAbs(own.Scale);
                Gather(own.Position.x - r, own.Position.x + r, own.Position.z - r, own.Position.z + r,
                       m_strays);
                Test(Place(entry, own), m_strays, m_hits);
            } else if (m_candidates.empty()) {
                m_hits.clear();
            } else {
                Test(Place(entry, pose), m_candidates, m_hits);
            }
            Update(entry, m_hits);
        }
        first = end;
    }
}
