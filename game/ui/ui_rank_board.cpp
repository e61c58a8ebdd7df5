/*
 * Collects the rows once in Awake, then for each response blanks them and writes every entry into
 * its row until one has no row.
 */
#include "game/ui/ui_rank_board.h"

#include <cstdint>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "ptm/game.pb.h"

void UIRankBoard::Awake() {
    for (UIRankItem* item : GetGameObject().GetComponentsInChildren<UIRankItem>()) {
        // RankOf yields only 0 to 7, which fits the array; if two rows carry the same rank, the
        // later one replaces the earlier.
        if (const std::optional<int> rank = UIRankItem::RankOf(item->GetGameObject().Name())) {
            itemList[static_cast<std::size_t>(*rank)] = item;
        }
    }
}

void UIRankBoard::UpdateData(const ptm::RankBoardResp& resp) {
    // Rows the response does not mention must not keep old data.
    for (const engine::Ref<UIRankItem>& slot : itemList) {
        if (UIRankItem* item = slot.Get()) {
            item->Clear();
        }
    }
    for (const ptm::BoardItem& entry : resp.items()) {
        // Widened first: the largest index must not wrap round to slot 0.
        const std::uint64_t slot = std::uint64_t{entry.index()} + 1;
        // Index 0 goes to slot 1 and index 6 to slot 7; index 7 would need slot 8 and ends the
        // update, leaving earlier rows filled.
        UIRankItem* item = slot < SlotCount ? itemList[slot].Get() : nullptr;
        if (item == nullptr) {
            spdlog::error("rank item not found {}", entry.index());
            return;
        }
        item->SetData(entry.playername(), entry.score());
    }
}
