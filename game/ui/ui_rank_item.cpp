/*
 * Fills or blanks the three texts of a board row, found as children by name. The rank shown is
 * parsed from the row's own object name, so callers pass only a name and a score.
 */
#include "game/ui/ui_rank_item.h"

#include <charconv>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace {

const std::string kEmpty = "-";

engine::Text* ChildText(const engine::Transform& row, std::string_view name) {
    engine::Transform* child = row.Find(name);
    return child != nullptr ? child->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void UIRankItem::Awake() {
    // Clear writes through the references that Bind sets, so the binding comes first.
    Bind();
    Clear();
}

void UIRankItem::Bind() {
    numLab = ChildText(GetTransform(), "Num");
    nameLab = ChildText(GetTransform(), "Name");
    scoreLab = ChildText(GetTransform(), "Score");
}

void UIRankItem::Clear() {
    for (engine::Text* text : {numLab.Get(), nameLab.Get(), scoreLab.Get()}) {
        // A child that is missing or has no text component leaves an empty reference, and the
        // other texts are still written.
        if (text != nullptr) {
            text->text = kEmpty;
        }
    }
}

void UIRankItem::SetData(const std::string& name, std::uint32_t score) {
    if (engine::Text* text = numLab.Get()) {
        const std::optional<int> rank = RankOf(GetGameObject().Name());
        text->text = rank ? std::to_string(*rank) : kEmpty;
    }
    if (engine::Text* text = nameLab.Get()) {
        text->text = name;
    }
    if (engine::Text* text = scoreLab.Get()) {
        text->text = std::to_string(score);
    }
}

std::optional<int> UIRankItem::RankOf(std::string_view objectName) {
    const std::size_t dash = objectName.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view digits = objectName.substr(dash + 1);
    // Without a second dash the search returns npos and the rest is kept whole: "RankItem-3-x" and
    // "RankItem-3" both give "3".
    digits = digits.substr(0, digits.find('-'));
    int rank = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rank);
    // Parsing stops at the first character that is not a digit, so the end must be checked as
    // well: "3a" parses as 3 but is rejected. "RankItem--3" leaves nothing between the dashes and
    // is rejected too.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        rank < 0 || rank > 7) {
        return std::nullopt;
    }
    return rank;
}
