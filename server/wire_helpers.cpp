/*
 * Serializes protobuf messages into framed bytes, and fills or checks the vectors that such
 * messages carry.
 */
#include "server/wire_helpers.h"

#include <cmath>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <span>
#include <string>

#include "game/network/packet_codec.h"

namespace WireHelpers {

std::vector<std::uint8_t> Frame(int id, const google::protobuf::Message& msg) {
    std::string body;
    {
        // The inner scope destroys both streams before body is read. The coded stream gives back
        // the unused part of its buffer at that point; read earlier, body could be incomplete or
        // carry extra bytes at its end.
        google::protobuf::io::StringOutputStream stream(&body);
        google::protobuf::io::CodedOutputStream out(&stream);
        out.SetSerializationDeterministic(true);
        msg.SerializeToCodedStream(&out);
    }
    std::vector<std::uint8_t> frame;
    PacketCodec::AppendFrame(id,
                             std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                             frame);
    return frame;
}

void SetVector(ptm::PVector3* out, float x, float y, float z) {
    out->set_x(x);
    out->set_y(y);
    out->set_z(z);
}

bool Finite(const ptm::PVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace WireHelpers
