#include "vehicles/car_sensor_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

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

// Slack of the cheap test before the exact one: rounding in the bounds, in a sensor's placement and in the
// exact test itself stays below a few hundred float ulps of the largest coordinate or extent involved
// (about 1e-6 of it; the exact test's own allowance for parallel edges is 1e-6 of the extents). Ten times
// that, plus a thousandth of a unit, keeps every pair the exact test could call overlapping.
constexpr float c_cullSlackRelative = 1e-5f;
constexpr float c_cullSlackAbsolute = 1e-3f;

float Sum(const Vector3& v) {
    return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

// Grid coordinate of a finite ground-plane coordinate: clamped far beyond any arena, so that a box flung
// far away still lands in a cell.
constexpr float c_farCell = 1 << 30;
int32_t CellOf(float v) {
    return static_cast<int32_t>(
        std::clamp(std::floor(v / CarSensorField::c_cellSize), -c_farCell, c_farCell));
}

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

uint32_t BucketOf(int32_t x, int32_t z, uint32_t mask) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & mask;
}

}  // namespace

CarSensorField::CarSensorField(engine::World& world) : WorldSystem(world) {
    // Systems step in creation order: the physics system first, so that a step's sensor events follow
    // its physics callbacks as the trigger dispatch used to order them.
    world.GetSystem<engine::PhysicsSystem>();
}

void CarSensorField::AddSensor(FieldSensor* sensor, const engine::Transform* anchor) {
    RemoveSensor(sensor);
    SensorEntry& entry = m_sensors.emplace_back();
    entry.Sensor = sensor;
    entry.Own = sensor->SensorTransform();
    entry.Anchor = anchor ? anchor : entry.Own;
}

void CarSensorField::BoxChanged(FieldSensor* sensor) {
    for (SensorEntry& entry : m_sensors) {
        if (entry.Sensor == sensor) entry.Composed = false;
    }
}

void CarSensorField::Compose(SensorEntry& entry) {
    const engine::Transform* own = entry.Own;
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
    entry.BoxCenter = entry.Sensor->GetBoxCenter();
    entry.BoxSize = entry.Sensor->GetBoxSize();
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
    const Vector3 center = position + entry.Rotation * (scale * entry.BoxCenter);
    entry.Reach =
        engine::Math::Magnitude(center) + engine::Math::Magnitude(0.5f * entry.BoxSize * glm::abs(scale));
    entry.FrameCenter = center;
    entry.Aligned = entry.Rotation == engine::Quaternion(1, 0, 0, 0);
    entry.ComposedAt = lastEdit;
    entry.Composed = true;
    entry.Bounded = false;
}

CarSensorField::Box CarSensorField::Place(const SensorEntry& entry, const AnchorPose& anchor) {
    const engine::Quaternion rotation = anchor.Rotation * entry.Rotation;
    Box box;
    box.Center = anchor.Position +
                 anchor.Rotation *
                     (anchor.Scale * (entry.Position + entry.Rotation * (entry.Scale * entry.BoxCenter)));
    box.Half = 0.5f * entry.BoxSize * glm::abs(anchor.Scale * entry.Scale);
    box.Axes[0] = rotation * Vector3(1, 0, 0);
    box.Axes[1] = rotation * Vector3(0, 1, 0);
    box.Axes[2] = rotation * Vector3(0, 0, 1);
    return box;
}

void CarSensorField::RemoveSensor(FieldSensor* sensor) {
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

CarSensorField::FrameBounds CarSensorField::BoundsIn(const glm::mat3& axes, const Vector3& origin,
                                                     const Box& box) {
    const Vector3 d = box.Center - origin;
    FrameBounds bounds;
    for (int j = 0; j < 3; ++j) {
        bounds.Center[j] = glm::dot(axes[j], d);
        bounds.Half[j] = std::fabs(glm::dot(axes[j], box.Axes[0])) * box.Half[0] +
                         std::fabs(glm::dot(axes[j], box.Axes[1])) * box.Half[1] +
                         std::fabs(glm::dot(axes[j], box.Axes[2])) * box.Half[2];
    }
    return bounds;
}

bool CarSensorField::ClearlyApart(const FrameBounds& a, const FrameBounds& b, float slack) {
    // Written so that a NaN anywhere answers "not apart": the exact test then decides.
    for (int j = 0; j < 3; ++j) {
        if (std::fabs(a.Center[j] - b.Center[j]) > a.Half[j] + b.Half[j] + slack) return true;
    }
    return false;
}

bool CarSensorField::ClearlyInside(const FrameBounds& box, const Vector3& point, float slack) {
    for (int j = 0; j < 3; ++j) {
        if (!(std::fabs(point[j] - box.Center[j]) < box.Half[j] - slack)) return false;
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
    m_wide.clear();

    // Twice as many buckets as boxes (a power of two): most cells a query visits are empty or hold one box.
    uint32_t buckets = 16;
    while (buckets < 2 * m_boxes.size())
        buckets *= 2;
    m_bucketMask = buckets - 1;
    // Counting sort: every box goes into the bucket of each cell its bounds cover. A box with bounds that
    // are not finite, or too wide, is met by every query instead, and the box tests decide.
    m_bucketStart.assign(buckets + 1, 0);
    for (TriggerBox& b : m_boxes) {
        b.Filed = false;
        if (!Finite(b.MinX, b.MaxX, b.MinZ, b.MaxZ)) continue;
        b.CellX0 = CellOf(b.MinX);
        b.CellX1 = CellOf(b.MaxX);
        b.CellZ0 = CellOf(b.MinZ);
        b.CellZ1 = CellOf(b.MaxZ);
        b.Filed = (int64_t{b.CellX1} - b.CellX0 + 1) * (int64_t{b.CellZ1} - b.CellZ0 + 1) <= c_maxCellsPerBox;
    }
    auto forCells = [&](const TriggerBox& b, auto&& fn) {
        for (int32_t z = b.CellZ0; z <= b.CellZ1; ++z)
            for (int32_t x = b.CellX0; x <= b.CellX1; ++x)
                fn(BucketOf(x, z, m_bucketMask));
    };
    for (uint32_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i].Filed)
            forCells(m_boxes[i], [&](uint32_t bucket) { ++m_bucketStart[bucket + 1]; });
        else
            m_wide.push_back(i);
    }
    for (size_t i = 1; i < m_bucketStart.size(); ++i)
        m_bucketStart[i] += m_bucketStart[i - 1];
    m_bucketItems.resize(m_bucketStart.back());
    std::vector<uint32_t>& fill = m_hits;  // scratch: next free slot per bucket
    fill.assign(m_bucketStart.begin(), m_bucketStart.end() - 1);
    for (uint32_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i].Filed)
            forCells(m_boxes[i], [&](uint32_t bucket) { m_bucketItems[fill[bucket]++] = i; });
    }
}

void CarSensorField::Gather(float minX, float maxX, float minZ, float maxZ, std::vector<uint32_t>& found) {
    found.clear();
    if (m_boxes.empty()) return;
    if (++m_query == 0) {  // wrapped: no stale stamp may match the new query number
        std::fill(m_stamp.begin(), m_stamp.end(), 0u);
        m_query = 1;
    }
    auto meet = [&](uint32_t i) {
        if (m_stamp[i] == m_query) return;
        m_stamp[i] = m_query;
        const TriggerBox& b = m_boxes[i];
        if (b.MaxX < minX || b.MinX > maxX || b.MaxZ < minZ || b.MinZ > maxZ) return;
        found.push_back(i);
    };
    // A rectangle over more cells than there are buckets, or one that is not finite: every box is looked
    // at once.
    const bool finite = Finite(minX, maxX, minZ, maxZ);
    const int32_t x0 = finite ? CellOf(minX) : 0, x1 = finite ? CellOf(maxX) : 0;
    const int32_t z0 = finite ? CellOf(minZ) : 0, z1 = finite ? CellOf(maxZ) : 0;
    if (!finite || (int64_t{x1} - x0 + 1) * (int64_t{z1} - z0 + 1) > int64_t{m_bucketMask} + 1) {
        for (uint32_t i = 0; i < m_boxes.size(); ++i)
            meet(i);
        return;
    }
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            const uint32_t bucket = BucketOf(x, z, m_bucketMask);
            for (uint32_t k = m_bucketStart[bucket]; k < m_bucketStart[bucket + 1]; ++k)
                meet(m_bucketItems[k]);
        }
    }
    for (const uint32_t i : m_wide)
        meet(i);
}

void CarSensorField::Test(const Box& sensor, const std::vector<uint32_t>& candidates,
                          std::vector<uint32_t>& hits) {
    const float hx = HalfWidthAlong(sensor, 0), hz = HalfWidthAlong(sensor, 2);
    const float minX = sensor.Center.x - hx, maxX = sensor.Center.x + hx;
    const float minZ = sensor.Center.z - hz, maxZ = sensor.Center.z + hz;
    for (const uint32_t i : candidates) {
        const TriggerBox& b = m_boxes[i];
        if (b.MaxX < minX || b.MinX > maxX || b.MaxZ < minZ || b.MinZ > maxZ) continue;
        if (Overlap(sensor, b.Shape)) hits.push_back(i);
    }
    SortById(hits);
}

void CarSensorField::SortById(std::vector<uint32_t>& hits) const {
    std::sort(hits.begin(), hits.end(),
              [this](uint32_t x, uint32_t y) { return m_boxes[x].Id < m_boxes[y].Id; });
}

void CarSensorField::Bound(SensorEntry& entry, const AnchorPose& anchor) {
    if (entry.Bounded && entry.BoundsScale == anchor.Scale) return;
    // As Place builds the box: a box turned below its anchor is bounded by the ball around its corners.
    entry.Bounds.Center = anchor.Scale * entry.FrameCenter;
    entry.Bounds.Half = 0.5f * entry.BoxSize * glm::abs(anchor.Scale * entry.Scale);
    if (!entry.Aligned) entry.Bounds.Half = Vector3(engine::Math::Magnitude(entry.Bounds.Half));
    entry.BoundsSlack = c_cullSlackRelative * (MaxAbs(entry.Bounds.Center) + Sum(entry.Bounds.Half));
    entry.BoundsFinite = std::isfinite(Sum(entry.Bounds.Center) + entry.BoundsSlack);
    entry.BoundsScale = anchor.Scale;
    entry.Bounded = true;
}

void CarSensorField::BoundCandidates(const AnchorPose& anchor) {
    const float anchorSlack = c_cullSlackAbsolute + c_cullSlackRelative * MaxAbs(anchor.Position);
    m_candidateBounds.clear();
    m_candidateSlack.clear();
    for (const uint32_t i : m_candidates) {
        const Box& shape = m_boxes[i].Shape;
        m_candidateBounds.push_back(BoundsIn(m_anchorAxes, anchor.Position, shape));
        m_candidateSlack.push_back(anchorSlack +
                                   c_cullSlackRelative * (MaxAbs(shape.Center) + Sum(shape.Half)));
    }
}

void CarSensorField::Resolve(const SensorEntry& entry, const AnchorPose& anchor) {
    if (!entry.Aligned) {  // turned below its anchor: only the exact test
        m_hits.clear();
        Test(Place(entry, anchor), m_candidates, m_hits);
        return;
    }
    // A car's own trigger, and the cars merely near, are ruled out here, and a car well inside the box is
    // in, without placing the box.
    m_hits.clear();
    m_kept.clear();
    for (size_t k = 0; k < m_candidates.size(); ++k) {
        const FrameBounds& candidate = m_candidateBounds[k];
        const float slack = m_candidateSlack[k] + entry.BoundsSlack;
        if (ClearlyApart(entry.Bounds, candidate, slack)) continue;
        (ClearlyInside(entry.Bounds, candidate.Center, slack) ? m_hits : m_kept).push_back(m_candidates[k]);
    }
    if (m_kept.empty())
        SortById(m_hits);
    else
        Test(Place(entry, anchor), m_kept, m_hits);
}

void CarSensorField::Update(SensorEntry& entry, const std::vector<uint32_t>& hits) {
    if (hits.size() == entry.Touching.size()) {  // the same triggers as last step (often none): no events
        size_t same = 0;
        while (same < hits.size() && m_boxes[hits[same]].Id == entry.Touching[same].Id)
            ++same;
        if (same == hits.size()) return;
    }
    FieldSensor* sensor = entry.Sensor;
    // Merge of last step's triggers and this step's, both by ascending id: exits and enters in id order.
    std::vector<Inside>& next = m_next;
    next.clear();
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
    entry.Touching.swap(next);
}

void CarSensorField::OnFixedStep(float) {
    if (m_sensors.empty()) return;
    FileTriggers();
    // Sensors that share an anchor (a car's six) are registered one after another: each run of them asks
    // the grid once for the triggers that may meet any of them, and each sensor tests only those the
    // cheap test leaves. A sensor's callbacks only note what they heard; they neither add nor remove
    // sensors or triggers.
    for (size_t first = 0; first < m_sensors.size();) {
        const engine::Transform* shared = m_sensors[first].Anchor;
        size_t end = first;
        bool kept = false;  // whether any sensor of the run still has `shared` above it
        for (; end < m_sensors.size() && m_sensors[end].Anchor == shared; ++end) {
            Compose(m_sensors[end]);
            kept = kept || m_sensors[end].Anchor == shared;
        }
        AnchorPose pose;
        if (kept) {
            pose = PoseOf(*shared);
            m_anchorAxes = glm::mat3_cast(pose.Rotation);
            // The run's boxes together along the anchor's axes, then as a ground-plane rectangle.
            float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
            float slack = c_cullSlackAbsolute + c_cullSlackRelative * MaxAbs(pose.Position);
            bool finite = true, any = false;
            for (size_t i = first; i < end; ++i) {
                SensorEntry& entry = m_sensors[i];
                if (entry.Anchor != shared) continue;
                Bound(entry, pose);
                const FrameBounds& b = entry.Bounds;
                for (int j = 0; j < 3; ++j) {
                    const float l = b.Center[j] - b.Half[j], h = b.Center[j] + b.Half[j];
                    lo[j] = any ? std::min(lo[j], l) : l;
                    hi[j] = any ? std::max(hi[j], h) : h;
                }
                any = true;
                slack = std::max(slack, entry.BoundsSlack);
                finite = finite && entry.BoundsFinite;
            }
            const glm::mat3& r = m_anchorAxes;
            const Vector3 half(0.5f * (hi[0] - lo[0]) + slack, 0.5f * (hi[1] - lo[1]) + slack,
                               0.5f * (hi[2] - lo[2]) + slack);
            const Vector3 at = pose.Position + r * Vector3(0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]),
                                                           0.5f * (lo[2] + hi[2]));
            float hx = std::fabs(r[0].x) * half.x + std::fabs(r[1].x) * half.y + std::fabs(r[2].x) * half.z;
            float hz = std::fabs(r[0].z) * half.x + std::fabs(r[1].z) * half.y + std::fabs(r[2].z) * half.z;
            if (!finite) hx = hz = std::numeric_limits<float>::quiet_NaN();  // every trigger is a candidate
            Gather(at.x - hx, at.x + hx, at.z - hz, at.z + hz, m_candidates);
            if (!m_candidates.empty()) BoundCandidates(pose);
        }
        for (size_t i = first; i < end; ++i) {
            SensorEntry& entry = m_sensors[i];
            if (entry.Anchor != shared) {  // moved out from under its anchor: on its own
                const AnchorPose own = PoseOf(*entry.Anchor);
                const float r = entry.Reach * MaxAbs(own.Scale);
                Gather(own.Position.x - r, own.Position.x + r, own.Position.z - r, own.Position.z + r,
                       m_strays);
                m_hits.clear();
                Test(Place(entry, own), m_strays, m_hits);
            } else if (m_candidates.empty()) {
                m_hits.clear();
            } else {
                Resolve(entry, pose);
            }
            Update(entry, m_hits);
        }
        first = end;
    }
}
