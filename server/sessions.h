#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/player_link.h"
#include "server/request_budget.h"
#include "server/world_settings.h"

// The connections the world talks to, and the entity each one verified as. Every frame
// the world sends goes out through here.
class Sessions {
public:
    using SessionId = std::uint64_t;

    explicit Sessions(const RequestLimits& limits) : limits_(limits) {}

    SessionId Connect(IPlayerLink& link);
    // Forgets a session; returns the entity it had verified as, or 0.
    std::uint64_t Remove(SessionId session);
    bool Contains(SessionId session) const { return links_.contains(session); }
    // 0 while the session has not verified (or is unknown).
    std::uint64_t EntityOf(SessionId session) const;
    void Bind(SessionId session, std::uint64_t entityId);
    // Charges a request to the session's budget; unknown sessions pass.
    RequestBudget::Verdict Admit(SessionId session, bool move,
                                 RequestBudget::Clock::time_point now);

    void Close(SessionId session, std::string_view why);
    void SendFrame(SessionId session, std::span<const std::uint8_t> frame);
    void Send(SessionId session, int id, const google::protobuf::Message& msg);
    // Area-of-interest records, split over messages of a bounded size.
    void SendAoi(SessionId session, const std::vector<std::string>& records);

private:
    struct Link {
        IPlayerLink* link = nullptr;
        std::uint64_t entityId = 0;
        RequestBudget budget;
    };

    RequestLimits limits_;
    SessionId next_ = 1;
    std::unordered_map<SessionId, Link> links_;
};
