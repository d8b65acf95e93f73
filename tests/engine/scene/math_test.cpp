// The game's maths conventions: Y up, Z forward, X right, degrees, Euler order Z then X then Y.
#include <gtest/gtest.h>

#include "engine/base/math.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
namespace Math = engine::Math;

// Each message prints the other two components, so a single failing axis still shows the whole
// vector. The default tolerance suits directions and short vectors; comparisons of angles in
// degrees pass a wider one.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "y " << actual.y << " z " << actual.z;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "x " << actual.x << " z " << actual.z;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "x " << actual.x << " y " << actual.y;
}

TEST(MathTest, EulerTurnsTheAxesAsTheGameExpects) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    // Angles are given in x, y, z order, whatever order they are applied in. Rows with two or
    // three angles fail if the Z, X, Y order changes: {90, 90, 0} takes up to forward by the
    // pitch, then forward to right by the yaw.
    const Case cases[] = {
        {{0, 90, 0}, Math::Forward, Math::Right},  // yaw right
        {{0, -90, 0}, Math::Forward, Math::Left},
        {{90, 0, 0}, Math::Forward, Math::Down},  // pitch down
        {{0, 0, 90}, Math::Right, Math::Up},      // roll
        {{0, 180, 0}, Math::Right, Math::Left},
        // Z first, then X, then Y: the roll turns right to up, the pitch turns up to forward, the yaw
        // turns forward to right.
        {{90, 90, 90}, Math::Right, Math::Right},
        {{90, 90, 0}, Math::Up, Math::Right},
        {{0, 90, 90}, Math::Up, Math::Forward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Math::Euler(c.euler) * c.input, c.expected);
    }
}

// Several angle triples can describe one rotation, so the grid compares rotations and not the
// angles themselves.
TEST(MathTest, ToEulerRoundTripsToTheSameRotation) {
    // Steps of 37.5 from -170 pass beside a pitch of +-90 (-95, then -57.5; 55, then 92.5), which
    // is why the exact poles get their own loop below.
    for (float x = -170; x <= 180; x += 37.5f) {
        for (float y = -180; y <= 180; y += 41.0f) {
            for (float z = -180; z <= 180; z += 53.0f) {
                const Quaternion q = Math::Euler(x, y, z);
                const Vector3 e = Math::ToEuler(q);
                SCOPED_TRACE(::testing::Message()
                             << x << "," << y << "," << z << " -> " << e.x << "," << e.y << "," << e.z);
                // The range is half open: 0 may be returned, 360 may not. Code that compares
                // angles can rely on one form for each direction.
                for (float a : {e.x, e.y, e.z}) {
                    EXPECT_GE(a, 0.0f);
                    EXPECT_LT(a, 360.0f);
                }
                EXPECT_LT(Math::Angle(Math::Euler(e), q), 0.05f);
            }
        }
    }
    // Gimbal lock (pitch of +-90) still gives the same rotation back.
    for (float pitch : {90.0f, -90.0f}) {
        // At this pitch yaw and roll turn about the same axis, so 30 and 20 cannot be told apart
        // afterwards. Only the combined rotation can be checked.
        const Quaternion q = Math::Euler(pitch, 30, 20);
        EXPECT_LT(Math::Angle(Math::Euler(Math::ToEuler(q)), q), 0.05f);
    }
    // With pitch inside +-90 the angles themselves come back. Negative ones are wrapped into the
    // range, so -10 returns as 350.
    ExpectNear(Math::ToEuler(Math::Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectNear(Math::ToEuler(Math::Euler(-10, -20, -30)), {350, 340, 330}, 1e-3f);
}

TEST(MathTest, FromToRotationTurnsOneDirectionOntoTheOther) {
    struct Case {
        Vector3 from, to;
    };
    // Lengths differ on purpose, as {3, 0, 0} to {0, 0, 0.5}: only direction may count. Opposite
    // pairs leave the turning axis undefined, since their cross product is zero, so the checks
    // accept any axis that lands on the target.
    const Case cases[] = {
        {Math::Forward, Math::Right},   {Math::Up, {1, 1, 0}},       {{3, 0, 0}, {0, 0, 0.5f}},
        {Math::Forward, Math::Forward}, {Math::Forward, Math::Back},  // opposite: any half turn
        {Math::Right, Math::Left},      {Math::Up, Math::Down},      {{1, 2, 3}, {-1, -2, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> "
                                          << c.to.x << "," << c.to.y << "," << c.to.z);
        const Quaternion q = Math::FromToRotation(c.from, c.to);
        // A quaternion off unit length would distort the vectors it turns as well as rotate them.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        // A rotation keeps length, so both sides are normalised first: (3, 0, 0) is tested as (1,
        // 0, 0) landing on (0, 0, 1).
        ExpectNear(q * Math::Normalized(c.from), Math::Normalized(c.to));
    }
    // A zero vector has no direction to turn from. The result has to be exactly the identity and
    // not NaN from a division by zero length.
    const Quaternion none = Math::FromToRotation(Math::Zero3, Math::Up);
    EXPECT_EQ(none, Math::Identity);
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUpUp) {
    struct Case {
        Vector3 forward, up;
    };
    // {1, 1, 1} and {0, -1, 2} are not at right angles to up, so the requested up cannot be met
    // exactly there. Forward wins, and up is only checked for being perpendicular to it and on the
    // right side.
    const Case cases[] = {
        {Math::Forward, Math::Up}, {Math::Right, Math::Up}, {{1, 1, 1}, Math::Up},
        {Math::Back, Math::Up},    {{0, -1, 2}, Math::Up},  {Math::Forward, Math::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        const Quaternion q = Math::LookRotation(c.forward, c.up);
        ExpectNear(q * Math::Forward, Math::Normalized(c.forward));
        const Vector3 up = q * Math::Up;
        EXPECT_NEAR(Math::Dot(up, Math::Normalized(c.forward)), 0.0f, 1e-4f);
        EXPECT_GT(Math::Dot(up, c.up), 0.0f);  // on the side of the requested up
    }
    ExpectNear(Math::LookRotation(Math::Right) * Math::Up, Math::Up);
    // Forward along up: still points forward.
    ExpectNear(Math::LookRotation(Math::Up, Math::Up) * Math::Forward, Math::Up);
    // With no direction to look in, the result falls back to the identity.
    EXPECT_EQ(Math::LookRotation(Math::Zero3), Math::Identity);
}

TEST(MathTest, RotationLerpIsNormalisedAndTakesTheShortWay) {
    const Quaternion a = Math::Euler(0, 10, 0);
    const Quaternion b = Math::Euler(0, 100, 0);
    const Quaternion mid = Math::Lerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    // Halfway between yaw 10 and yaw 100 is 55.
    ExpectNear(Math::ToEuler(mid), {0, 55, 0}, 0.5f);
    EXPECT_LT(Math::Angle(Math::Lerp(a, b, 0.0f), a), 0.01f);
    EXPECT_LT(Math::Angle(Math::Lerp(a, b, 1.0f), b), 0.01f);
    EXPECT_LT(Math::Angle(Math::Lerp(a, b, 7.0f), b), 0.01f);  // clamped
    // -b is the same rotation as b; the lerp must not swing the long way round through it.
    const Quaternion viaNegated = Math::Lerp(a, -b, 0.5f);
    // Compared by angle and not by component, because the blend may come out with either sign and
    // still be the same rotation.
    EXPECT_LT(Math::Angle(viaNegated, mid), 0.01f);
    // 350 to 10 degrees goes through 0, not through 180.
    ExpectNear(Math::Lerp(Math::Euler(0, 350, 0), Math::Euler(0, 10, 0), 0.5f) * Math::Forward,
               Math::Forward);
}

TEST(MathTest, SignedAngleIsPositiveClockwiseLookingDownTheAxis) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    // The axis decides the sign: forward to right is 90 about up but -90 about down. {-1, 0, -1}
    // lies behind on the left, 135 degrees round, hence -135. The diagonals are not unit length,
    // so length must not affect the angle.
    const Case cases[] = {
        {Math::Forward, Math::Right, Math::Up, 90},    {Math::Forward, Math::Left, Math::Up, -90},
        {Math::Forward, Math::Right, Math::Down, -90}, {Math::Forward, {1, 0, 1}, Math::Up, 45},
        {Math::Forward, Math::Forward, Math::Up, 0},   {Math::Up, Math::Forward, Math::Right, 90},
        {Math::Forward, {-1, 0, -1}, Math::Up, -135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(Math::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
    }
    EXPECT_NEAR(Math::Angle(Math::Forward, Math::Back), 180.0f, 1e-3f);
    // Without a direction there is no angle to measure; the answer is exactly 0.
    EXPECT_EQ(Math::Angle(Math::Zero3, Math::Up), 0.0f);
}

TEST(MathTest, NormalizedOfZeroIsZero) {
    EXPECT_EQ(Math::Normalized(Vector3(0.0f)), Vector3(0.0f));
    // A length this small counts as zero. Dividing by it would blow rounding noise up into a full
    // unit direction, (1, 0, 0) here.
    EXPECT_EQ(Math::Normalized(Vector3(1e-9f, 0, 0)), Vector3(0.0f));
    EXPECT_EQ(Math::Normalized(engine::Vector2(0.0f)), engine::Vector2(0.0f));
    ExpectNear(Math::Normalized(Vector3(0, 3, 4)), {0, 0.6f, 0.8f});
    EXPECT_EQ(Math::AngleAxis(30, Math::Zero3), Math::Identity);
}

TEST(MathTest, ScalarHelpers) {
    // The plain difference is -340; going the short way through 0 makes it 20.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10, 350), -20);
    // A plain remainder would keep the sign and give -1; the result has to lie in the range from 0
    // up to 360.
    EXPECT_FLOAT_EQ(Math::Repeat(-1, 360), 359);
    // The range from 2 to 2 is empty, so the usual division would be by zero; 0 is returned
    // instead.
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 2, 5), 0);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0, 10, 3), 3);
    // A full step of 3 would reach 12, so the move stops at the target.
    EXPECT_FLOAT_EQ(Math::MoveTowards(9, 10, 3), 10);
    float velocity = 0;
    float x = 0;
    // The 200 steps of 0.02 cover 4 seconds, over thirteen times the smoothing time of 0.3.
    // velocity is declared outside the loop so that the speed carries from one step to the next.
    for (int i = 0; i < 200; ++i)
        x = Math::SmoothDamp(x, 10, velocity, 0.3f, 0.02f);
    EXPECT_NEAR(x, 10, 1e-2f);
}

}  // namespace
