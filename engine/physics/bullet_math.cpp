/*
 * Converts vectors, quaternions and transforms between engine and Bullet types, with no change of
 * axes or units.
 */
#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_internal.h"

namespace engine {

btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quaternion FromBt(const btQuaternion& q) {
    // The engine's constructor takes w first, while Bullet's takes it last.
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace engine
