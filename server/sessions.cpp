/*
 * Maps session ids to links, bound entities and request budgets, and passes outgoing frames to the
 * link. Connect creates an entry with entity 0, Bind fills in the entity, and Remove erases the
 * entry and hands the entity back. Apart from Admit, which passes, calls for an unknown id do
 * nothing or return 0, so callers need not check first.
 */
#include "server/sessions.h"

#include <algorithm>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "server/wire_helpers.h"

namespace {
// Records per EntityAOIS message, so that one crowded view never makes one huge frame.
constexpr std::size_t kRecordsPerMessage = 64;
}  // namespace

Sessions::SessionId Sessions::Connect(IPlayerLink& link) {
    const SessionId id = next_++;
    // Only the pointer is kept, so the link must stay alive until Remove is called for this id.
    links_.emplace(id, Link{&link, 0, RequestBudget(limits_)});
    return id;
}

std::uint64_t Sessions::Remove(SessionId session) {
    const auto it = links_.find(session);
    if (it == links_.end()) {
        return 0;
    }
    // Copied out first, because the erase destroys the entry that it points into.
    const std::uint64_t entityId = it->second.entityId;
    links_.erase(it);
    return entityId;
}

std::uint64_t Sessions::EntityOf(SessionId session) const {
    const auto it = links_.find(session);
    return it != links_.end() ? it->second.entityId : 0;
}

void Sessions::Bind(SessionId session, std::uint64_t entityId) {
    if (const auto it = links_.find(session); it != links_.end()) {
        it->second.entityId = entityId;
    }
}

RequestBudget::Verdict Sessions::Admit(SessionId session, bool move,
                                       RequestBudget::Clock::time_point now) {
    const auto it = links_.find(session);
    return it != links_.end() ? it->second.budget.Admit(move, now) : RequestBudget::Verdict::Pass;
}

void Sessions::Close(SessionId session, std::string_view why) {
    if (const auto it = links_.find(session); it != links_.end()) {
        // The entry is not erased here; that is left to Remove.
        it->second.link->Close(why);
    }
}

void Sessions::SendFrame(SessionId session, std::span<const std::uint8_t> frame) {
    if (const auto it = links_.find(session); it != links_.end()) {
        it->second.link->SendFrame(frame);
    }
}

void Sessions::Send(SessionId session, int id, const google::protobuf::Message& msg) {
    SendFrame(session, WireHelpers::Frame(id, msg));
}

void Sessions::SendAoi(SessionId session, const std::vector<std::string>& records) {
    // 150 records go out as messages of 64, 64 and 22, and an empty list sends nothing. Map keys
    // restart at 0 in each message, so each one can be read by itself.
    for (std::size_t start = 0; start < records.size(); start += kRecordsPerMessage) {
        const std::size_t end = std::min(records.size(), start + kRecordsPerMessage);
        ptm::EntityAOIS aois;
        aois.set_num(static_cast<std::uint32_t>(end - start));
        for (std::size_t i = start; i < end; ++i) {
            (*aois.mutable_data())[static_cast<std::int32_t>(i - start)] = records[i];
        }
        Send(session, ptm::Cmd_EntityAOIS, aois);
    }
}
