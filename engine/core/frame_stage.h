#pragma once

namespace engine {

// The stages of one frame, in the order design.md fixes:
// input -> framework (channels, event pool, procedures) -> component updates -> timers
// (delayed/repeating calls, routines, tweens) -> fixed steps of 0.02 s (physics, trigger
// callbacks, fixed updates), zero or more per frame -> late updates (animation) -> render
// -> end of frame (deferred destruction).
enum class FrameStage {
    Input,
    Framework,
    Update,
    Timers,
    FixedStep,
    LateUpdate,
    Render,
    EndOfFrame,
};
inline constexpr int kFrameStageCount = 8;

// Orders within a stage (lower runs first). Systems pick one of these or a value between.
namespace stage_order {
// Input stage: the window hands over its platform events before input is read.
inline constexpr int kWindowEvents = -100;
inline constexpr int kInput = 0;
// Timers stage.
inline constexpr int kDelayedCalls = 0;
inline constexpr int kRoutines = 100;
inline constexpr int kTweens = 200;
// FixedStep stage: the physics step delivers trigger and collision callbacks, then the
// components' fixed updates run.
inline constexpr int kPhysics = 0;
inline constexpr int kFixedUpdate = 100;
// LateUpdate stage: the animator poses objects before the components' late updates read them.
inline constexpr int kAnimation = -100;
inline constexpr int kLateUpdate = 0;
// Update stage.
inline constexpr int kComponentUpdate = 0;
// Render stage.
inline constexpr int kRender = 0;
inline constexpr int kAudio = 100;
// EndOfFrame stage.
inline constexpr int kDestroy = 1000;
// The last of a frame: waiting for the wall-clock time of the next one.
inline constexpr int kFramePacing = 2000;
}  // namespace stage_order

}  // namespace engine
