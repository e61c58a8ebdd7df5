#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <vector>

#include "ptm/common.pb.h"

// Small pieces of message building that every part of the world uses.
namespace WireHelpers {

// One whole frame of a message. Map fields are written in key order, so a client that
// applies records as they arrive applies them in the order we meant.
std::vector<std::uint8_t> Frame(int id, const google::protobuf::Message& msg);

void SetVector(ptm::PVector3* out, float x, float y, float z);

// No component is NaN or infinite.
bool Finite(const ptm::PVector3& v);

}  // namespace WireHelpers
