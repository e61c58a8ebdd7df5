#pragma once

#include <deque>
#include <optional>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "game/network/client/keyframe.h"

// Plays a remote pawn's reported movement back a little in the past: straight segments
// between keyframes, extrapolation past the newest one, and corrections spread over time
// instead of jumps.
class SyncBuffer : public engine::Cloneable<SyncBuffer> {
public:
    // Set in the pawn asset.
    float TargetLatency = 0.075f;
    float ErrorCorrectionSpeed = 10.0f;
    float TimeCorrectionSpeed = 3.0f;
    bool DisableExtrapolation = false;

    virtual bool IsExtrapolating() const;
    virtual engine::Vector3 Position() const;
    virtual engine::Vector3 PositionNoErrorCorrection() const;
    virtual engine::Vector3 Velocity() const;
    virtual engine::Quaternion Rotation() const;
    virtual engine::Quaternion RotationNoErrorCorrection() const;
    virtual engine::Vector3 AngularVelocity() const;
    virtual bool HasKeyframes() const;
    virtual Keyframe LastReceivedKeyframe() const;
    virtual Keyframe NextKeyframe() const;
    virtual Keyframe CurrentKeyframe() const;
    virtual void AddKeyframe(float interpolationTime, const engine::Vector3& position,
                             const engine::Quaternion& rotation,
                             std::optional<engine::Vector3> velocity,
                             std::optional<engine::Vector3> angularVelocity,
                             const engine::Vector3& acceleration,
                             const engine::Vector3& angularAcceleration);
    virtual void UpdatePlayback(float deltaTime);

    static engine::Quaternion GetRotationDifference(const engine::Quaternion& fromRotation,
                                                    const engine::Quaternion& toRotation);
    static engine::Vector3 FormatEulerRotation180(engine::Vector3 eulerRotation);

    // Forgets every keyframe and correction, so that a pooled pawn does not replay its
    // earlier life.
    void Clear();
    // Holds still past the newest keyframe while set, as DisableExtrapolation does; for
    // pawns whose moves the server stops relaying.
    void SetExtrapolationHeld(bool held) { extrapolationHeld_ = held; }
    bool HoldsAtLastKeyframe() const {
        return (DisableExtrapolation || extrapolationHeld_) && _keyframes.size() == 1;
    }

    float PlaybackTime() const { return _playbackTime; }
    float TimeDrift() const { return _timeDrift; }
    std::size_t KeyframeCount() const { return _keyframes.size(); }
    engine::Vector3 ExtrapolationPositionDrift{0.0f};
    engine::Quaternion ExtrapolationRotationDrift{1.0f, 0.0f, 0.0f, 0.0f};

private:
    float _playbackTime = 0.0f;
    float _timeDrift = 0.0f;
    std::deque<Keyframe> _keyframes;
    bool extrapolationHeld_ = false;
};
