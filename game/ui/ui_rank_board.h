#pragma once

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/ui/ui_rank_item.h"

namespace ptm {
class RankBoardResp;
}  // namespace ptm

// The table of the best players: rows are found by the rank in their names, and the server's
// entries land in the row of their index plus one.
class UIRankBoard final : public engine::Cloneable<UIRankBoard, engine::Component> {
public:
    static constexpr std::size_t SlotCount = 8;

    std::array<engine::Ref<UIRankItem>, SlotCount> itemList;

    void Awake() override;
    void UpdateData(const ptm::RankBoardResp& resp);
};
