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
inline constexpr int LoadDictionarySuccess = 106;
inline constexpr int LoadDictionaryFailure = 107;
inline constexpr int LoadSceneSuccess = 108;
inline constexpr int LoadSceneFailure = 109;
inline constexpr int UnloadSceneSuccess = 110;
inline constexpr int ShowEntitySuccess = 111;
inline constexpr int ShowEntityFailure = 112;
inline constexpr int HideEntityComplete = 113;
inline constexpr int OpenUIFormSuccess = 114;
inline constexpr int OpenUIFormFailure = 115;
inline constexpr int CloseUIFormComplete = 116;
inline constexpr int PlaySoundFailure = 117;
}  // namespace FrameworkEventId

}  // namespace framework
