/*
 * Keeps a queue of keyframes whose front is the one being played, with _playbackTime counting
 * seconds since it. AddKeyframe appends a report, turns the former newest keyframe into a straight
 * segment towards it, and measures two errors: how far the buffered time is from TargetLatency,
 * and how far the shown pose is from the new path. UpdatePlayback advances the time, works both
 * errors off gradually and drops keyframes it has passed. Position and Rotation then evaluate the
 * front keyframe and add what is left of the pose error.
 */
#include "game/network/client/sync_buffer.h"

#include <algorithm>

#include "engine/core/log.h"

namespace {

constexpr const char* kEmptyPosition =
    "Trying to access position in an empty buffer. Zero vector returned.";
constexpr const char* kEmptyVelocity =
    "Trying to access velocity in an empty buffer. Zero vector returned.";
constexpr const char* kEmptyRotation =
    "Trying to access rotation in an empty buffer. Zero rotation returned.";

}  // namespace

// With a single keyframe there is no next one to move towards. This stays true while the pose is
// held.
bool SyncBuffer::IsExtrapolating() const {
    return _keyframes.size() == 1;
}

engine::Vector3 SyncBuffer::Position() const {
    if (_keyframes.empty()) {
        spdlog::warn(kEmptyPosition);
        return engine::vec3::Zero;
    }
    return PositionNoErrorCorrection() + ExtrapolationPositionDrift;
}

engine::Vector3 SyncBuffer::PositionNoErrorCorrection() const {
    if (_keyframes.empty()) {
        spdlog::warn(kEmptyPosition);
        return engine::vec3::Zero;
    }
    const Keyframe& current = _keyframes.front();
    // Only the pose stands still; _playbackTime runs on, so the wait still counts when the next
    // keyframe arrives.
    if (HoldsAtLastKeyframe()) {
        return current.Position;
    }
    return current.Position + current.Velocity * _playbackTime;
}

// Gives the front keyframe's velocity even while the pose is held, so MoveComponent::UpdateRemote
// asks HoldsAtLastKeyframe first and uses zero instead.
engine::Vector3 SyncBuffer::Velocity() const {
    if (_keyframes.empty()) {
        spdlog::warn(kEmptyVelocity);
        return engine::vec3::Zero;
    }
    return _keyframes.front().Velocity;
}

engine::Quaternion SyncBuffer::Rotation() const {
    if (_keyframes.empty()) {
        spdlog::warn(kEmptyRotation);
        return engine::quat::Identity;
    }
    // Quaternion products depend on order: the drift multiplies on the right, matching how
    // AddKeyframe measures it.
    return RotationNoErrorCorrection() * ExtrapolationRotationDrift;
}

engine::Quaternion SyncBuffer::RotationNoErrorCorrection() const {
    if (_keyframes.empty()) {
        spdlog::warn(kEmptyRotation);
        return engine::quat::Identity;
    }
    const Keyframe& current = _keyframes.front();
    if (HoldsAtLastKeyframe()) {
        return current.Rotation;
    }
    const float p = _playbackTime;
    return current.Rotation * engine::quat::Euler(current.AngularVelocity * p +
                                                  0.5f * current.AngularAcceleration * p * p);
}

engine::Vector3 SyncBuffer::AngularVelocity() const {
    if (_keyframes.empty()) {
        spdlog::warn("Trying to access angular velocity in an empty buffer. Zero vector returned.");
        return engine::vec3::Zero;
    }
    const Keyframe& current = _keyframes.front();
    return current.AngularVelocity + current.AngularAcceleration * _playbackTime;
}

bool SyncBuffer::HasKeyframes() const {
    return !_keyframes.empty();
}

Keyframe SyncBuffer::LastReceivedKeyframe() const {
    if (_keyframes.empty()) {
        spdlog::warn(
            "Trying to access LastReceivedKeyframe in an empty buffer. Blank keyframe returned.");
        return {};
    }
    return _keyframes.back();
}

// Index 0 is the keyframe being played, so a next one exists only from two keyframes on.
Keyframe SyncBuffer::NextKeyframe() const {
    if (_keyframes.size() <= 1) {
        spdlog::warn(
            "Trying to access NextKeyframe in a buffer that is empty or currently extrapolating. "
            "Blank keyframe returned.");
        return {};
    }
    return _keyframes[1];
}

Keyframe SyncBuffer::CurrentKeyframe() const {
    if (_keyframes.empty()) {
        spdlog::warn(
            "Trying to access CurrentKeyframe in an empty buffer. Blank keyframe returned.");
        return {};
    }
    return _keyframes.front();
}

void SyncBuffer::AddKeyframe(float interpolationTime, const engine::Vector3& position,
                             const engine::Quaternion& rotation,
                             std::optional<engine::Vector3> velocity,
                             std::optional<engine::Vector3> angularVelocity,
                             const engine::Vector3& acceleration,
                             const engine::Vector3& angularAcceleration) {
    float t = interpolationTime;
    // The first report says nothing about how long ago the one before it was.
    if (_keyframes.empty()) {
        // This gives the buffer its full latency from the start: with 0.075 the pawn stands at the
        // first position for 0.075 s and the time drift is 0.
        t = std::max(TargetLatency, 0.01f);
    }
    // Sums the time left until the new keyframe. The loop skips the front keyframe, whose own
    // interval has already been played. With one keyframe, _playbackTime 0.05 and t 0.07, ahead is
    // 0.02, and a target of 0.075 gives a drift of 0.055.
    float ahead = t - _playbackTime;
    for (std::size_t i = 1; i < _keyframes.size(); ++i) {
        ahead += _keyframes[i].InterpolationTime;
    }
    _timeDrift = TargetLatency - ahead;

    // A standing copy of the first pose gives the segment a beginning, so that back() below is
    // valid.
    if (_keyframes.empty()) {
        Keyframe start;
        start.Position = position;
        start.Rotation = rotation;
        _keyframes.push_back(start);
    }
    // Must be read before the former newest keyframe changes, as this is the pose on screen that
    // the drift has to preserve.
    const engine::Vector3 shownPos = Position();
    const engine::Quaternion shownRot = Rotation();

    const Keyframe& newest = _keyframes.back();
    engine::Vector3 segmentVelocity{0.0f};
    engine::Vector3 segmentAngularVelocity{0.0f};
    // With t at zero there is nothing to divide by; the segment velocities stay zero and playback
    // steps over the segment at once.
    if (t > 0.0f) {
        segmentVelocity = (position - newest.Position) / t;
        segmentAngularVelocity = FormatEulerRotation180(engine::quat::EulerAngles(
                                     GetRotationDifference(newest.Rotation, rotation))) /
                                 t;
    }
    Keyframe added;
    added.InterpolationTime = t;
    added.Position = position;
    // A missing velocity falls back to the segment's, which continues the last straight line. A
    // given zero is kept as a real value and means no motion past this keyframe.
    added.Velocity = velocity.value_or(segmentVelocity);
    added.Acceleration = acceleration;
    added.Rotation = rotation;
    added.AngularVelocity = angularVelocity.value_or(segmentAngularVelocity);
    added.AngularAcceleration = angularAcceleration;

    // Played back from the former newest keyframe, the pose now runs straight to the new
    // one in exactly t; the new one keeps the reported velocity for extrapolation.
    Keyframe& former = _keyframes.back();
    former.Velocity = segmentVelocity;
    former.AngularVelocity = segmentAngularVelocity;
    former.Acceleration = engine::vec3::Zero;
    former.AngularAcceleration = engine::vec3::Zero;
    _keyframes.push_back(added);

    // Advances no time, but drops keyframes already passed. With _playbackTime 0.1 and a new
    // segment of 0.07, the new keyframe becomes current at 0.03. The drift below must be measured
    // against that state.
    UpdatePlayback(0.0f);

    // If the pawn is shown at x = 5.0 and the new path says 4.6, the drift of 0.4 keeps it at 5.0
    // for now.
    ExtrapolationPositionDrift = shownPos - PositionNoErrorCorrection();
    ExtrapolationRotationDrift = GetRotationDifference(RotationNoErrorCorrection(), shownRot);
}

void SyncBuffer::UpdatePlayback(float deltaTime) {
    if (_keyframes.empty()) {
        spdlog::warn("Trying to update playback in an empty buffer.");
        return;
    }
    if (deltaTime > 0.0f) {
        _playbackTime += deltaTime;
        // A positive drift means too little is buffered, so subtracting the correction slows
        // playback; a negative one speeds it up. The cap at 1 keeps a long frame from correcting
        // more than the whole drift.
        const float correction = _timeDrift * std::min(1.0f, TimeCorrectionSpeed * deltaTime);
        _playbackTime -= correction;
        _timeDrift -= correction;
        // At speed 10 and a frame of 0.02 s, a fifth of the pose error goes: 0.4 becomes 0.32.
        const float decay = std::min(1.0f, ErrorCorrectionSpeed * deltaTime);
        ExtrapolationPositionDrift =
            engine::vec3::Lerp(ExtrapolationPositionDrift, engine::vec3::Zero, decay);
        ExtrapolationRotationDrift =
            engine::quat::Lerp(ExtrapolationRotationDrift, engine::quat::Identity, decay);
    }
    // A long frame can pass several keyframes: at 0.15 with two segments of 0.07, both are dropped
    // and 0.01 carries over. The last keyframe always stays, for extrapolation.
    while (_keyframes.size() >= 2 && _playbackTime >= _keyframes[1].InterpolationTime) {
        // A segment of no length is a jump, so a frame that reaches it does not smooth the old
        // error across it.
        if (_keyframes[1].InterpolationTime == 0.0f) {
            ExtrapolationPositionDrift = engine::vec3::Zero;
            ExtrapolationRotationDrift = engine::quat::Identity;
        }
        _playbackTime -= _keyframes[1].InterpolationTime;
        _keyframes.pop_front();
    }
}

engine::Quaternion SyncBuffer::GetRotationDifference(const engine::Quaternion& fromRotation,
                                                     const engine::Quaternion& toRotation) {
    return engine::quat::RotationDifference(fromRotation, toRotation);
}

// Makes a turn go the short way round: 350 degrees over 0.1 s becomes -10, thus -100 degrees per
// second instead of 3500.
engine::Vector3 SyncBuffer::FormatEulerRotation180(engine::Vector3 eulerRotation) {
    for (int i = 0; i < 3; ++i) {
        eulerRotation[i] = engine::mathf::Wrap180(eulerRotation[i]);
    }
    return eulerRotation;
}

// Also lifts the extrapolation hold; the tuning values from the pawn asset stay.
void SyncBuffer::Clear() {
    _keyframes.clear();
    _playbackTime = 0.0f;
    _timeDrift = 0.0f;
    ExtrapolationPositionDrift = engine::vec3::Zero;
    ExtrapolationRotationDrift = engine::quat::Identity;
    extrapolationHeld_ = false;
}
