#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves: progress in [0, 1] -> eased progress (0 -> 0, 1 -> 1).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
};

// The tweening library's default easing (the one a tween gets unless told otherwise).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);

// "Linear", "OutQuad", "InCubic", ... as written in assets.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
