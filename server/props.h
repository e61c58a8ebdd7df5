#pragma once

#include <google/protobuf/message.h>

#include "game/world/config/role_cfg_reader.h"
#include "server/player.h"
#include "server/relay.h"
#include "server/things.h"

// Props left by fallen blocks: taking one raises the taker's speed, power or count up to
// the role's maximum.
class Props {
public:
    Props(const RoleCfgReader& roles, Things& things, Relay& relay)
        : roles_(roles), things_(things), relay_(relay) {}

    void OnTakeProp(Player& player, const google::protobuf::Message& msg);

private:
    const RoleCfgReader& roles_;
    Things& things_;
    Relay& relay_;
};
