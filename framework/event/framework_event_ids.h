#pragma once

namespace framework {

// Ids of the framework's own events. They share one id space with the game's events
// (hundreds) and the network message ids (10000 and up), so they live in 100..199.
namespace FrameworkEventId {
inline constexpr int NetworkConnected = 101;
inline constexpr int NetworkClosed = 102;
inline constexpr int NetworkMissHeartBeat = 103;
inline constexpr int NetworkError = 104;
inline constexpr int NetworkCustomError = 105;
}  // namespace FrameworkEventId

}  // namespace framework
