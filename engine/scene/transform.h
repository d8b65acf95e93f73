#pragma once
// Placement of a GameObject: local position, rotation and scale under an optional parent. The transform
// owns the child objects; sibling order is the hierarchy order used by every child lookup.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class GameObject;
class World;

// Told when a watched node's cached world pose goes stale: the node, or one above it, moved since the
// pose was last read. Marking reaches a node only while its cache is valid, so a watcher that reads the
// pose after each report hears of every later change, and of nothing while it has not read it again.
class PoseWatch {
public:
    virtual void OnPoseStale(uint32_t tag) = 0;
    // The watched node is being destroyed: the watcher must forget it.
    virtual void OnWatchedNodeGone(uint32_t tag) = 0;

protected:
    ~PoseWatch() = default;
};

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject* owner) : m_gameObject(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* GetGameObject() const { return m_gameObject; }

    // Local placement, relative to the parent.
    const Vector3& GetLocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p) {
        m_localPosition = p;
        MarkDirty();
    }
    const Quaternion& GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q) {
        m_localRotation = glm::normalize(q);
        MarkDirty();
    }
    const Vector3& GetLocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s) {
        m_localScale = s;
        MarkDirty();
    }
    Vector3 GetLocalEulerAngles() const { return Math::ToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Math::Euler(e)); }

    // World placement.
    // The world pose getters are inline: read every frame for every car, sensor and collider, they cost
    // a flag test and a copy while the cached pose is still valid.
    Vector3 GetPosition() const {
        UpdateCache();
        return Vector3(m_localToWorld[3]);
    }
    void SetPosition(const Vector3& p);
    Quaternion GetRotation() const {
        UpdateCache();
        return m_worldRotation;
    }
    void SetRotation(const Quaternion& q);
    Vector3 GetEulerAngles() const { return Math::ToEuler(GetRotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Math::Euler(e)); }
    // World scale, ignoring shear.
    Vector3 GetLossyScale() const {
        UpdateCache();
        return m_lossyScale;
    }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return GetRotation() * Math::Forward; }
    Vector3 Up() const { return GetRotation() * Math::Up; }
    Vector3 Right() const { return GetRotation() * Math::Right; }
    void SetForward(const Vector3& f) { SetRotation(Math::LookRotation(f, Math::Up)); }

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& d) const { return GetRotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(GetRotation()) * d; }
    // Rotation and scale.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    // Turns forward toward the target point.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Math::Up);

    // Hierarchy.
    Transform* GetParent() const { return m_parent; }
    Transform* Root();
    // Moves this object under `parent` (null: to the scene root). With worldPositionStays the world
    // placement is kept, otherwise the local values are. A template stays out of the scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // Descendant by slash-separated path of names ("Body/Wheels/FL"); first match in hierarchy order.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* ancestor) const;
    void DetachChildren();

    // Every change of a local placement or of a parent in a scene is counted by its world
    // (World::TransformEdits); each transform keeps the count at its own last change there. Whether
    // anything between two transforms moved since some moment is then a walk up comparing counts, with
    // no maths. Changes of a detached tree are not counted: the tree's root is stamped when it enters.
    uint64_t LastEdit() const { return m_lastEdit; }

    // One watcher per node (null: none); `tag` comes back with each report. A watcher that goes first
    // must stop watching the nodes that remain; a node that goes first tells its watcher.
    void SetPoseWatch(PoseWatch* watch, uint32_t tag) const {
        m_poseWatch = watch;
        m_poseWatchTag = tag;
    }

private:
    friend class GameObject;
    friend class World;

    // World placement is cached and recomputed on the first read after this node, or one above it,
    // moved. A dirty node's descendants are always dirty too (a clean node implies clean ancestors),
    // so marking stops at a node that is already dirty. Marking visits only the children that were
    // read since this node last marked them (m_cleanChildren): a car moves its model root several times
    // a frame and only a few of the dozens of nodes below are ever read, so this keeps a move from
    // visiting every node of the subtree (each one a cache miss with a full field).
    void MarkDirty();
    // `world` is the scene this node is in or is entering (null for a detached tree).
    void MarkDirty(World* world);
    void MarkSubtreeDirty();
    void UpdateCache() const {
        if (m_dirty) RefreshCache();
    }
    void RefreshCache() const;  // recomputes the world pose from the local one and the parent's
    // Takes this node out of its parent's m_cleanChildren; called before it leaves the parent.
    void LeaveCleanList();

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1.0f};

    uint64_t m_lastEdit = 0;
    mutable bool m_dirty = true;
    mutable uint32_t m_poseWatchTag = 0;
    mutable PoseWatch* m_poseWatch = nullptr;  // read when the node goes dirty: kept beside m_dirty
    // Every child whose cache is valid is in m_cleanChildren (a child that has since moved by itself may
    // be too): a child joins when its cache is refreshed, all leave when this node marks them dirty, and
    // one leaves when it changes parents or goes.
    mutable std::vector<Transform*> m_cleanChildren;
    mutable bool m_inCleanList = false;  // this node is in its parent's m_cleanChildren
    World* m_world = nullptr;            // the scene this node is in (its object's), null when detached
    mutable Matrix4 m_localToWorld{1.0f};
    mutable Quaternion m_worldRotation{1, 0, 0, 0};
    mutable Vector3 m_lossyScale{1.0f};
};

}  // namespace engine
