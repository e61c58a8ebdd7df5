#pragma once

namespace framework {

// The group's own presence on screen (its canvas): told the group's depth whenever it is set.
class IUIGroupHelper {
public:
    virtual ~IUIGroupHelper() = default;
    virtual void SetDepth(int depth) = 0;
};

}  // namespace framework
