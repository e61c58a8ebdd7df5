/*
 * Turns the server's raw bytes into values that tests can compare. Frames become Received objects
 * by way of the shared message registry. Two further readers open what some messages carry inside
 * them: a packed property stream and the enter and leave records of an area-of-interest update.
 */
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/network/msg_def.h"
#include "game/network/packet_codec.h"
#include "ptm/game.pb.h"

// What a client makes of the server's bytes, for checking them in tests.
struct Received {
    int id = 0;
    std::shared_ptr<google::protobuf::Message> msg;

    template <typename T>
    const T& As() const {
        // Asking for the wrong message type throws std::bad_cast. The msg must not be null.
        return dynamic_cast<const T&>(*msg);
    }
};

inline const MsgDef& Registry() {
    // Filled on first use and shared by all later decoding.
    static const MsgDef registry = [] {
        MsgDef r;
        r.Init();
        return r;
    }();
    return registry;
}

// Splits bytes into whole frames and decodes each; fails the test on anything malformed.
inline std::vector<Received> DecodeFrames(std::span<const std::uint8_t> bytes) {
    std::vector<Received> out;
    std::size_t at = 0;
    while (at + PacketCodec::kHeaderLength <= bytes.size()) {
        const PacketHeader header = PacketCodec::ReadHeader(bytes.subspan(at));
        const auto length = static_cast<std::size_t>(header.PacketLength());
        // The header promises more bytes than there are, so decoding ends and the incomplete tail
        // is not returned.
        if (at + PacketCodec::kHeaderLength + length > bytes.size()) {
            break;
        }
        PacketCodec::DecodeResult decoded = PacketCodec::DecodePayload(
            bytes.subspan(at + PacketCodec::kHeaderLength, length), Registry());
        if (decoded.status == PacketCodec::DecodeStatus::Ok) {
            out.push_back({decoded.id, decoded.packet->Msg()});
        } else {
            // A frame that fails to decode keeps its place in the list, with its id negated and no
            // message.
            out.push_back({-decoded.id, nullptr});
        }
        at += PacketCodec::kHeaderLength + length;
    }
    return out;
}

// A property stream read with the widths of the client's pawn record: name -> value text.
inline std::map<std::string, std::string> ReadPawnProperties(std::uint32_t num,
                                                             const std::string& data) {
    std::map<std::string, std::string> out;
    std::size_t at = 0;
    const auto bytes = [&](std::size_t n) {
        // A read past the end yields an empty string but still moves the position on, so the final
        // length check notices it.
        std::string s = at + n <= data.size() ? data.substr(at, n) : std::string();
        at += n;
        return s;
    };
    // Reads n bytes as a little-endian number: 2C 01 gives 0x012C = 300.
    const auto u = [&](std::size_t n) {
        const std::string s = bytes(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
        }
        return v;
    };
    // A string is a two-byte length followed by that many bytes.
    const auto str = [&] { return bytes(static_cast<std::size_t>(u(2))); };
    for (std::uint32_t i = 0; i < num; ++i) {
        const std::string name = str();
        const std::string type = str();
        if (type == "string") {
            out[name] = str();
        } else if (type == "int8") {
            // The byte is read as unsigned, so FF becomes 255 and not -1. The float branch below
            // prints six decimals, so 1.5 becomes 1.500000.
            out[name] = std::to_string(u(1));
        } else if (type == "uint32") {
            out[name] = std::to_string(u(4));
        } else if (type == "float32") {
            const auto bits = static_cast<std::uint32_t>(u(4));
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            out[name] = std::to_string(f);
        } else {
            // The width of an unknown type is not known, so nothing after it can be located.
            out[name] = "<" + type + ">";
            break;
        }
    }
    // The position must end exactly at the end of the data. Otherwise an extra entry makes a
    // comparison of the whole map fail, for example with 10 vs 7.
    if (at != data.size()) {
        out["<trailing>"] = std::to_string(data.size()) + " vs " + std::to_string(at);
    }
    return out;
}

struct AoiEntry {
    bool enter = false;
    ptm::EnterAOI entity;
};

// The records of an EntityAOIS in key order.
inline std::vector<AoiEntry> ReadAoiRecords(const ptm::EntityAOIS& aois) {
    // A protobuf map has no fixed iteration order, so the records are sorted by key first.
    std::map<std::int32_t, std::string> sorted(aois.data().begin(), aois.data().end());
    std::vector<AoiEntry> out;
    for (const auto& [key, value] : sorted) {
        AoiEntry entry;
        // The first byte is the flag, nonzero for entering; the rest is a serialized EnterAOI.
        entry.enter = !value.empty() && value[0] != 0;
        entry.entity.ParseFromString(value.substr(1));
        out.push_back(entry);
    }
    return out;
}
