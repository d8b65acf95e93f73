/*
 * Implements scalar, vector and quaternion helpers on top of glm. Nothing is stored between calls:
 * SmoothDamp's velocity belongs to the caller. Angles stay in degrees and become radians only
 * around the trigonometry. Normalized turns very short vectors into zero, and the rotation
 * builders test for that zero to return Identity instead of working from a meaningless direction.
 */
#include "engine/base/math.h"

#include <algorithm>
#include <cmath>

namespace engine::Math {

float Clamp(float v, float min, float max) {
    return v < min ? min : (v > max ? max : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
int Clamp(int v, int min, int max) {
    return v < min ? min : (v > max ? max : v);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Works for a descending range too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself within the last step prevents overshoot and jitter around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Floor rounds down, so negative input wraps upward: -30 with length 360 gives -30 + 360 = 330.
// Rounding can still yield length itself for a tiny negative t, which ToEuler handles. Length must
// not be zero.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes -20.
// An exact half turn stays +180.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// The tolerance is relative for large values, with a floor of 8e-6 that takes over once both
// magnitudes are below 8.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x, cheap and stable for long frames. At x = 1 it gives 1 /
    // 2.715 = 0.3683, against the exact 0.3679.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Do not overshoot.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = deltaTime > 0 ? (output - target) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 Normalized(const Vector3& v) {
    float m = glm::length(v);
    return m > Epsilon ? v / m : Vector3(0.0f);
}

Vector2 Normalized(const Vector2& v) {
    float m = glm::length(v);
    return m > Epsilon ? v / m : Vector2(0.0f);
}

float Magnitude(const Vector3& v) {
    return glm::length(v);
}
float Magnitude(const Vector2& v) {
    return glm::length(v);
}
float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
float Dot(const Vector3& a, const Vector3& b) {
    return glm::dot(a, b);
}
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return glm::cross(a, b);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 delta = target - current;
    float d = glm::length(delta);
    // The zero test matters for a negative maxDelta, where the first test fails and the division
    // would be by zero.
    if (d <= maxDelta || d == 0.0f) return target;
    return current + delta / d * maxDelta;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float m = glm::length(v);
    return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
}

// Dividing by the squared length means onNormal need not be a unit vector. One shorter than
// Epsilon gives zero, so ProjectOnPlane then returns v unchanged.
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = glm::dot(onNormal, onNormal);
    return sqr < Epsilon * Epsilon ? Vector3(0.0f) : onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}
// Expects n to be of unit length, as it is not normalised here: (1, -1, 0) off (0, 1, 0) gives (1,
// 1, 0).
Vector3 Reflect(const Vector3& d, const Vector3& n) {
    return d - 2.0f * glm::dot(d, n) * n;
}
Vector3 Scale(const Vector3& a, const Vector3& b) {
    return a * b;
}

float Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float dot = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float unsignedAngle = Angle(from, to);
    // Sign gives 1 for zero, so exactly opposite vectors yield +180.
    float sign = Sign(glm::dot(axis, glm::cross(from, to)));
    return unsignedAngle * sign;
}

// Each axis is damped on its own, with its own velocity component and its own overshoot test.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == Vector3(0.0f)) return Identity;
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // Z first, then X, then Y: q = qy * qx * qz. Each is AngleAxis about a unit axis, written out (the
    // same numbers without normalising the axes every call; the car's wheels turn by it every frame).
    const auto about = [](float degrees, const Vector3& axis) {
        const float half = degrees * Deg2Rad * 0.5f;
        return Quaternion(std::cos(half), axis * std::sin(half));
    };
    return glm::normalize(about(y, Up) * about(x, Right) * about(z, Forward));
}

Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Rotation matrix of q; with R = Ry * Rx * Rz, m[2][1] (row 1, column 2) = -sin(x).
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    // Rounding may leave the sine slightly outside asin's domain.
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Past about 89.7 degrees of pitch both atan2 arguments near zero, making Y and Z unreliable.
    // The other branch folds them together: Euler(90, 30, 10) comes back as (90, 20, 0), the same
    // rotation.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole remaining turn on Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        float degrees = Repeat(radians * Rad2Deg, 360.0f);
        // Repeat can round up to 360 for a tiny negative angle; this keeps the result below 360.
        return degrees >= 360.0f ? 0.0f : degrees;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion FromToRotation(const Vector3& fromIn, const Vector3& toIn) {
    Vector3 from = Normalized(fromIn), to = Normalized(toIn);
    if (from == Vector3(0.0f) || to == Vector3(0.0f)) return Identity;
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f) return Identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite: any perpendicular axis will do; prefer one built from X, else from Y.
        Vector3 axis = glm::cross(Right, from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, from);
        return glm::angleAxis(Pi, glm::normalize(axis));
    }
    Vector3 c = glm::cross(from, to);
    // With w = 1 + dot and the cross product as the vector part, normalising yields the half-angle
    // quaternion without trigonometry. Right onto Up gives (1, 0, 0, 1), which is 90 degrees about
    // Z. Opposite vectors would make all four parts zero, hence the earlier branch.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 forward = Normalized(forwardIn);
    if (forward == Vector3(0.0f)) return Identity;
    Vector3 right = glm::cross(upIn, forward);
    if (glm::dot(right, right) < 1e-10f) {
        // Up parallel to forward: rotate from Z straight onto forward.
        return FromToRotation(Forward, forward);
    }
    right = glm::normalize(right);
    // Recomputed from the other two axes, so the matrix is orthonormal even when upIn is tilted
    // toward forward.
    Vector3 up = glm::cross(forward, right);
    glm::mat3 m(right, up, forward);  // columns: X, Y, Z axes
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign when the dot is negative takes the shorter
    // arc.
    Quaternion b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
    Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    float len = glm::length(r);
    return len > 0.0f ? r / len : Identity;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal. Angles under roughly 0.16 degrees are reported
    // as exactly 0.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by zero and lands exactly on the target. Otherwise the step is a fraction of
    // the angle: 30 of 90 degrees gives t = 1/3.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so scale
    // acts along the object's own axes before rotation.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

}  // namespace engine::Math
