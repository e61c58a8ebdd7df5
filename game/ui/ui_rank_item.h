#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/text.h"

// One row of the rank board; its rank is part of its object name ("RankItem-3").
class UIRankItem final : public engine::Cloneable<UIRankItem, engine::Component> {
public:
    engine::Ref<engine::Text> numLab;
    engine::Ref<engine::Text> nameLab;
    engine::Ref<engine::Text> scoreLab;

    void Awake() override;

    void Clear();
    void SetData(const std::string& name, std::uint32_t score);

    // The text between the first "-" and the next "-" or the end, when it is a number 0..7.
    static std::optional<int> RankOf(std::string_view objectName);

private:
    void Bind();
};
