/*
 * Keeps a tree of placements in which the local values are the truth and the world matrix,
 * rotation and scale are a cache filled on demand. Setters change local values, then MarkDirty
 * counts the edit and invalidates cached poses below; world getters refresh the cache first,
 * ancestors before descendants. World-space setters convert into the parent's space and then take
 * the same path. Hierarchy edits move the owning pointer of a GameObject between child lists and
 * the World's roots.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <climits>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Transform::~Transform() {
    if (m_poseWatch) m_poseWatch->OnWatchedNodeGone(m_poseWatchTag);
}

void Transform::MarkDirty() {
    MarkDirty(m_world);  // the object's world, kept here: its line is seldom in the cache when a node moves
}

void Transform::MarkDirty(World* world) {
    // Counted before the dirty test in MarkSubtreeDirty, so a second move with no read in between
    // still gets a new stamp.
    if (world) m_lastEdit = ++world->m_transformEdits;
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    if (m_dirty) return;
    m_dirty = true;
    // A watcher should only take note here: reading the pose inside the callback can append to a
    // m_cleanChildren list that a caller is still iterating.
    if (m_poseWatch) m_poseWatch->OnPoseStale(m_poseWatchTag);
    for (Transform* child : m_cleanChildren) {
        // Cleared even if the child is already dirty, because the whole list is emptied below and
        // the flag must agree with it.
        child->m_inCleanList = false;
        child->MarkSubtreeDirty();
    }
    m_cleanChildren.clear();
}

void Transform::LeaveCleanList() {
    if (!m_inCleanList) return;
    m_inCleanList = false;
    if (!m_parent) return;
    auto& list = m_parent->m_cleanChildren;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Transform::RefreshCache() const {
    const Matrix4 local = Math::TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        // Recurses up to the nearest clean ancestor, which keeps the rule that a clean node has
        // only clean ancestors.
        m_parent->UpdateCache();
        if (!m_inCleanList) {
            // Being in this list is how the parent's next move reaches this node; without it the
            // cached pose would stay valid after the parent moved.
            m_parent->m_cleanChildren.push_back(const_cast<Transform*>(this));
            m_inCleanList = true;
        }
        m_localToWorld = m_parent->m_localToWorld * local;
        m_worldRotation = glm::normalize(m_parent->m_worldRotation * m_localRotation);
        m_lossyScale = m_parent->m_lossyScale * m_localScale;
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
        m_lossyScale = m_localScale;
    }
    m_dirty = false;
}

void Transform::SetPosition(const Vector3& p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for local: under a parent turned 90 degrees about Y, a world turn
    // of 120 about Y gives a local turn of 30.
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->GetRotation()) * q : q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Matrix4 Transform::LocalToWorldMatrix() const {
    UpdateCache();
    return m_localToWorld;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    UpdateCache();
    return Vector3(m_localToWorld * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Undoes one node at a time from the root down, using local values only, so no cache is read
    // or refreshed. With no rotation, position 10 and scale 2, world 14 becomes (14 - 10) / 2 = 2.
    // An axis with zero scale yields 0 instead of infinity.
    Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Vector3 v = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, m_localScale.x), safeDiv(v.y, m_localScale.y), safeDiv(v.z, m_localScale.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    UpdateCache();
    // The zero w drops the translation, so only rotation and scale act on the vector.
    return Vector3(m_localToWorld * Vector4(v, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = m_parent ? m_parent->InverseTransformVector(v) : v;
    Vector3 r = glm::inverse(m_localRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, m_localScale.x), safeDiv(r.y, m_localScale.y), safeDiv(r.z, m_localScale.z)};
}

void Transform::Translate(const Vector3& delta, Space space) {
    // In Self space the delta is turned but not scaled: a delta of length 1 moves the object 1
    // world unit even at scale 3.
    if (space == Space::World)
        SetPosition(GetPosition() + delta);
    else
        SetPosition(GetPosition() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion q = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the node's own axes, on the left about the world's
    // axes.
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * GetRotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Math::AngleAxis(degrees, axis);
    SetPosition(point + q * (GetPosition() - point));
    SetRotation(q * GetRotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 direction = worldPoint - GetPosition();
    // Closer than 1e-6 units (1e-12 squared) there is no usable direction, so the rotation is left
    // as it is.
    if (Math::SqrMagnitude(direction) < 1e-12f) return;
    SetRotation(Math::LookRotation(direction, worldUp));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[index]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    // Without a slash the length is npos, so the head is the whole path.
    std::string_view head = path.substr(0, slash);
    for (const auto& child : m_children) {
        if (child->m_destroyRequested || child->GetName() != head) continue;
        if (slash == std::string_view::npos) return child->GetTransform();
        // A miss below one match goes on to later siblings of the same name, so "Body/Wheels" is
        // found even if only the second "Body" has "Wheels".
        if (Transform* found = child->GetTransform()->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    const auto* siblings = m_parent ? &m_parent->m_children : nullptr;
    // Objects without a parent are listed in the World's roots; a detached root has no list and
    // reports 0.
    if (!siblings) {
        World* world = m_gameObject->GetWorld();
        if (!world) return 0;
        siblings = &world->Roots();
    }
    for (size_t i = 0; i < siblings->size(); ++i) {
        if ((*siblings)[i].get() == m_gameObject) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    World* world = m_gameObject->GetWorld();
    if (!m_parent && !world) return;  // a template root has no siblings
    auto& siblings = m_parent ? m_parent->m_children : world->m_roots;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& c) { return c.get() == m_gameObject; });
    if (it == siblings.end()) return;
    // Ownership is taken out before the erase, which would otherwise see the GameObject destroyed
    // along with its slot.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    // Clamped after the removal, so the index is the final place: with three siblings, 9 becomes
    // 2, the end of the remaining two.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(INT_MAX);  // clamped to the last place
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    while (!m_children.empty())
        m_children.back()->GetTransform()->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // IsChildOf counts the node itself, so parenting to itself is refused too; either case would
    // make a cycle.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("[Transform] Cannot parent '" + m_gameObject->GetName() + "' under its own descendant");
        return;
    }
    World* world = m_gameObject->GetWorld();
    World* targetWorld = parent ? parent->GetGameObject()->GetWorld() : world;
    // A move within one detached tree passes, since both worlds are null but the old and new
    // parents exist. Without a World there is no root list to take the object from or put it in,
    // so those moves are refused.
    if (world != targetWorld || (!parent && !world) || (!m_parent && !world)) {
        Log::Error("[Transform] Cannot move '" + m_gameObject->GetName() +
                   "' between the scene and a template");
        return;
    }
    // Read before the links change, since afterwards these getters would answer for the new
    // parent.
    const Vector3 position = GetPosition();
    const Quaternion rotation = GetRotation();
    const Vector3 scale = GetLossyScale();

    std::unique_ptr<GameObject> self;
    // Must run while m_parent is still the old parent, whose list holds this node.
    LeaveCleanList();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& c) { return c.get() == m_gameObject; });
        // Holding the pointer in self keeps the object, and this transform with it, alive between
        // the two lists.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = world->TakeOwnership(m_gameObject);
    }
    m_parent = parent;
    // The reads above left the cache valid for the old parent, so it must be invalidated even when
    // the local values stay.
    MarkDirty();
    if (parent)
        parent->m_children.push_back(std::move(self));
    else
        world->m_roots.push_back(std::move(self));

    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        Vector3 parentScale = parent ? parent->GetLossyScale() : Vector3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3; a zero parent scale cannot
        // be divided out, so the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_localScale = {safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                        safeDiv(scale.z, parentScale.z)};
        MarkDirty();
    }
    // Runs once the links are in place; a scene root has no parent to inherit from, so it gets
    // true.
    m_gameObject->RefreshActivation(parent ? parent->GetGameObject()->ActiveInHierarchy() : true);
}

}  // namespace engine
