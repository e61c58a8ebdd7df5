/*
 * Builds the table from message id to protobuf type out of "id:name" lines, and creates empty
 * messages from it. Init splits the text, parses each id and resolves the name in the generated
 * descriptor pool, storing type, prototype and map flag together. The look-ups by id then read
 * only this table.
 */
#include "game/network/msg_def.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/common.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "ptm/rpcMsg.pb.h"

namespace {

// Looking messages up by name finds only schema files that were linked in; touching one
// message of each file keeps the static linker from dropping any of them.
void EnsureSchemaLinked() {
    // A static initialiser runs once; its result does not matter, only that the descriptors are
    // referenced.
    static const bool linked = [] {
        return ptm::ClientVertifyReq::descriptor() && ptm::PVector3::descriptor() &&
               ptm::MoveReq::descriptor() && ptm::CheckGameVersionReq::descriptor() &&
               ptm::SrvTimeRes::descriptor() && ptm::ECmd_descriptor();
    }();
    (void)linked;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal int32 with optional surrounding white space and a leading sign.
bool ParseInt32(std::string_view text, int& value) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A text of only white space, or a lone sign, ends here; value is written only on success.
    if (text.empty()) {
        return false;
    }
    // 64 bits leave room for the magnitude of the lowest int: "-2147483648" is read as 2147483648,
    // which fits an int only after negation.
    std::int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Stopping before the end means trailing characters, so "12x" is refused and not read as 12.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

// Looks at the message's own fields only; a map inside a nested message does not count.
bool HasMapField(const google::protobuf::Descriptor& descriptor) {
    for (int i = 0; i < descriptor.field_count(); ++i) {
        if (descriptor.field(i)->is_map()) {
            return true;
        }
    }
    return false;
}

// Always returns at least one piece, which is why Init may read pieces[0] unchecked: "7" gives one
// piece, "7:" gives "7" and an empty one. The pieces are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

}  // namespace

MsgDef& MsgDef::Instance() {
    static MsgDef instance;
    return instance;
}

void MsgDef::Init() {
    Init(ClientMsgDefResource());
}

void MsgDef::Init(std::string_view text) {
    // Drops the old table first, so Entry pointers obtained from Find before a reload are no
    // longer valid.
    msgDict_ = {};
    int lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> pieces = Split(line, ':');
        int id = 0;
        // An id that does not parse ends the whole load, keeping the entries registered so far,
        // whereas a missing name below skips just its own line.
        if (!ParseInt32(pieces[0], id)) {
            spdlog::error("parse id failed {}", pieces[0]);
            return;
        }
        if (pieces.size() < 2) {
            spdlog::warn("ClientMsgDef line {} has no message name; id {} is not registered",
                         lineNumber, id);
            continue;
        }
        std::string name(pieces[1]);
        // Lines are split at '\n' only, so text with CRLF endings leaves a '\r' on the name that
        // would make the look-up fail.
        std::erase(name, '\r');
        const google::protobuf::Descriptor* type = GetMsgType(name);
        // An unknown name is registered too, with null type and prototype: Find returns an entry
        // for it while GetMsgType and NewMessage return null. When an id is repeated, the later
        // line wins.
        msgDict_[id] =
            Entry{type,
                  type ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)
                       : nullptr,
                  type != nullptr && HasMapField(*type)};
    }
}

const MsgDef::Entry* MsgDef::Find(int id) const {
    auto it = msgDict_.find(id);
    return it == msgDict_.end() ? nullptr : &it->second;
}

const google::protobuf::Descriptor* MsgDef::GetMsgType(int id) const {
    const Entry* entry = Find(id);
    return entry == nullptr ? nullptr : entry->type;
}

google::protobuf::Message* MsgDef::NewMessage(int id) const {
    const Entry* entry = Find(id);
    // New allocates on the heap and the caller owns the result; the prototype stays with the
    // factory.
    return entry == nullptr || entry->prototype == nullptr ? nullptr : entry->prototype->New();
}

const google::protobuf::Descriptor* MsgDef::GetMsgType(std::string_view name) {
    // Must come before the look-up. The name is given without its package: "HeartBeat" is searched
    // as "ptm.HeartBeat".
    EnsureSchemaLinked();
    return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
        "ptm." + std::string(name));
}

google::protobuf::Message* MsgDef::NewMessage(const google::protobuf::Descriptor* type) {
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    return prototype ? prototype->New() : nullptr;
}
