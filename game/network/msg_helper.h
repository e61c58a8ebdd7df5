#pragma once

#include <glm/vec3.hpp>

#include "ptm/common.pb.h"

// Converts between the wire vector and the engine's vector.
class MsgHelper {
public:
    static glm::vec3 ToVector3(const ptm::PVector3& vector) {
        return {vector.x(), vector.y(), vector.z()};
    }
    static ptm::PVector3 ToMsgVector3(const glm::vec3& vector) {
        ptm::PVector3 result;
        result.set_x(vector.x);
        result.set_y(vector.y);
        result.set_z(vector.z);
        return result;
    }
};
