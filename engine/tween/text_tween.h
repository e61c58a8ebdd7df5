#pragma once

#include <functional>
#include <string>

#include "engine/tween/tween.h"

namespace engine {

// Reveals `end` one character (UTF-8 code point) at a time over what the text showed at the
// start: after k characters the text is end[0..k) followed by start[k..).
class TextTween : public Tween {
public:
    using Getter = std::function<std::string()>;
    using Setter = std::function<void(const std::string&)>;

    TextTween(Getter getter, Setter setter, std::string end, float duration);

protected:
    void Startup() override;
    void Apply(float p) override;

private:
    Getter getter_;
    Setter setter_;
    std::string start_;
    std::string end_;
};

}  // namespace engine
