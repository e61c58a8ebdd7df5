/*
 * Pins down the conventions of the math helpers: left-handed axes with y up, angles in degrees,
 * and Euler rotations applied z, then x, then y. Most checks turn a known axis and compare where
 * it ends, or take a rotation apart and rebuild it. Rotations are compared by ExpectSameRotation,
 * which ignores the sign of the quaternion, while vectors go through ExpectNear with a tolerance.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/expect_vector.h"

namespace {

using namespace engine;

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // absolute value makes q and -q equal. The tolerance of 1e-5 lets through a difference of
    // about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

struct RotateCase {
    const char* name;
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

TEST(MathConventions, EulerRotatesAxesLeftHandedYUp) {
    const RotateCase cases[] = {
        {"yaw 90 turns +z into +x", {0, 90, 0}, vec3::Forward, vec3::Right},
        {"yaw 90 turns +x into -z", {0, 90, 0}, vec3::Right, vec3::Back},
        {"yaw -90 turns +z into -x", {0, -90, 0}, vec3::Forward, vec3::Left},
        {"yaw 180 turns +z into -z", {0, 180, 0}, vec3::Forward, vec3::Back},
        {"pitch 90 turns +z into -y", {90, 0, 0}, vec3::Forward, vec3::Down},
        {"pitch 90 turns +y into +z", {90, 0, 0}, vec3::Up, vec3::Forward},
        {"roll 90 turns +x into +y", {0, 0, 90}, vec3::Right, vec3::Up},
        // z first, then x, then y: roll sends +x to +y, pitch sends +y to +z, yaw sends +z
        // to +x.
        {"z then x then y", {90, 90, 90}, vec3::Right, vec3::Right},
        {"z then x: +x ends on +z", {90, 0, 90}, vec3::Right, vec3::Forward},
        {"x then y: +y ends on +x", {90, 90, 0}, vec3::Up, vec3::Right},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure reported from inside ExpectNear, which could not tell
        // the cases apart.
        SCOPED_TRACE(c.name);
        ExpectNear(quat::Euler(c.euler) * c.input, c.expected);
    }
}

TEST(MathConventions, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // Angles come back reduced by whole turns: -45 as 315, 360 as 0, and 735 as 735 - 720 = 15.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 90, 0}, {0, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 350}, {10, 200, 350}},
        {{-45, -45, -45}, {315, 315, 315}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{89, 10, 20}, {89, 10, 20}},
        // Beyond the pole the same rotation reads back as its equivalent with x in range.
        {{120, 0, 0}, {60, 180, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.x) + "," + std::to_string(c.in.y) + "," +
                     std::to_string(c.in.z));
        Vector3 e = quat::EulerAngles(quat::Euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The bound is strict because a tiny negative angle plus 360 rounds to exactly 360 in
            // float, and that has to read as 0.
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectNear(e, c.out, 2e-3f);
        // The angles above fix which of several equal descriptions is chosen; this shows that it
        // is still the same rotation, which matters for {120, 0, 0} read back as {60, 180, 180}.
        ExpectSameRotation(quat::Euler(e), quat::Euler(c.in));
    }
}

TEST(MathConventions, EulerAtThePoleKeepsTheRotation) {
    for (float x : {90.0f, -90.0f}) {
        // At x = 90 or -90, yaw and roll turn about the same vertical axis, so only their
        // combination is left. The read-back puts it all in y and leaves z at 0: y is 40 - 25 = 15
        // for x = 90, and 40 + 25 = 65 for x = -90.
        Quaternion q = quat::Euler(x, 40, 25);
        Vector3 e = quat::EulerAngles(q);
        EXPECT_NEAR(e.z, 0.0f, 1e-3f);
        ExpectSameRotation(quat::Euler(e), q);
    }
}

TEST(MathConventions, LookRotationPointsPlusZAtTheTargetKeepingYUp) {
    // Several of these are not of unit length, so LookRotation has to cope with that. None is
    // vertical, as the checks of right and up below need a level heading.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {0.3f, -0.5f, 2}, {-4, 1, -1}};
    for (const auto& d : dirs) {
        Quaternion q = quat::LookRotation(d);
        ExpectNear(q * vec3::Forward, vec3::Normalized(d));
        // Right stays on the ground plane: no roll.
        EXPECT_NEAR((q * vec3::Right).y, 0.0f, 1e-5f);
        // Rules out the upside-down answer, which also keeps right level.
        EXPECT_GT((q * vec3::Up).y, 0.0f);
    }
    ExpectNear(quat::EulerAngles(quat::LookRotation(vec3::Right)), {0, 90, 0});
    // A zero vector has no direction; the result is the identity and not a division by zero
    // length.
    ExpectSameRotation(quat::LookRotation(vec3::Zero), quat::Identity);
    // Straight up still gives a valid rotation whose +z is up.
    ExpectNear(quat::LookRotation(vec3::Up) * vec3::Forward, vec3::Up);
}

TEST(MathConventions, InverseDifferenceAndLerpOfRotations) {
    Quaternion a = quat::Euler(10, 20, 30);
    Quaternion b = quat::Euler(-40, 100, 5);
    ExpectSameRotation(quat::Inverse(a) * a, quat::Identity);
    // from * difference(from, to) == to.
    ExpectSameRotation(a * quat::RotationDifference(a, b), b);
    // The difference is multiplied on the right of from, so it equals Inverse(from) * to. For two
    // yaws that is 100 - 30 = 70.
    ExpectNear(
        quat::EulerAngles(quat::RotationDifference(quat::Euler(0, 30, 0), quat::Euler(0, 100, 0))),
        {0, 70, 0});

    ExpectSameRotation(quat::Lerp(a, b, 0.0f), a);
    ExpectSameRotation(quat::Lerp(a, b, 1.0f), b);
    ExpectSameRotation(quat::Lerp(a, b, 7.0f), b);  // clamped
    Quaternion half = quat::Lerp(quat::Euler(0, 0, 0), quat::Euler(0, 90, 0), 0.5f);
    ExpectNear(quat::EulerAngles(half), {0, 45, 0});
    // The blend has to be normalized: a plain average of these two quaternions would have a length
    // of only about 0.92.
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-6f);
    // The shorter arc, whichever sign the second quaternion has.
    Quaternion halfNeg = quat::Lerp(quat::Euler(0, 0, 0), -quat::Euler(0, 90, 0), 0.5f);
    // The negated quaternion is the same 90 degree yaw. Blending without first matching signs
    // would take the long way round and land on -135 instead of 45.
    ExpectSameRotation(halfNeg, half);
    EXPECT_NEAR(quat::Angle(quat::Euler(0, 10, 0), quat::Euler(0, 70, 0)), 60.0f, 1e-3f);
}

TEST(MathConventions, FromToRotationIncludingOpposite) {
    // In the last two pairs the vectors are opposite, so their cross product is zero and gives no
    // axis. Many half turns are then correct, which is why only the end point is checked.
    const std::pair<Vector3, Vector3> cases[] = {
        {vec3::Forward, vec3::Right},
        {vec3::Up, {1, 1, 0}},
        {vec3::Forward, vec3::Back},
        {vec3::Right, vec3::Left},
    };
    for (const auto& [from, to] : cases) {
        ExpectNear(quat::FromToRotation(from, to) * from, vec3::Normalized(to));
    }
}

TEST(MathConventions, VectorHelpers) {
    ExpectNear(vec3::Lerp({0, 0, 0}, {2, 4, 6}, 0.25f), {0.5f, 1, 1.5f});
    ExpectNear(vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The distance of 1 is shorter than the step of 3, so the result stops at the target and does
    // not overshoot.
    ExpectNear(vec3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    ExpectNear(vec3::Normalized(vec3::Zero), vec3::Zero);
    EXPECT_NEAR(vec3::Angle(vec3::Forward, vec3::Right), 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mathf::Repeat360(-90.0f), 270.0f);
    // -1e-9 + 360 is 360 in float, outside the range, so it must come out as 0.
    EXPECT_FLOAT_EQ(mathf::Repeat360(-1e-9f), 0.0f);
    EXPECT_FLOAT_EQ(mathf::Wrap180(270.0f), -90.0f);
    EXPECT_FLOAT_EQ(mathf::Wrap180(180.0f), 180.0f);
    // The range is open at -180 and closed at 180, so both ends give 180.
    EXPECT_FLOAT_EQ(mathf::Wrap180(-180.0f), 180.0f);
}

TEST(MathConventions, TrsAppliesScaleThenRotationThenTranslation) {
    Matrix4 m = TRS({1, 2, 3}, quat::Euler(0, 90, 0), {2, 2, 2});
    // The point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved to (3,
    // 2, 3). The fourth component is 1 so that the translation applies.
    ExpectNear(Vector3(m * Vector4(0, 0, 1, 1)), {3, 2, 3});
}

}  // namespace
