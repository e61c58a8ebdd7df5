#include "game/world/entities/block_entity.h"

#include <spdlog/spdlog.h>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/world/map/map_block_data.h"

void BlockEntity::OnInit(const std::any&) {
    mesh = GetGameObject().GetComponentInChildren<engine::MeshRenderer>(true);
    boxCollider = GetGameObject().GetComponentInChildren<engine::BoxCollider>(true);
}

void BlockEntity::OnShow(const std::any& userData) {
    const auto* param = std::any_cast<InitParam>(&userData);
    if (param == nullptr || param->Property == nullptr) {
        spdlog::error("BlockEntity shown without an InitParam");
        return;
    }
    GetGameObject().GetTransform().SetPosition(param->Pos);
    Property = param->Property;
    Property->RegisterChangeCallback([this](const std::string& fieldName,
                                            const PropertyValue& value,
                                            const std::optional<PropertyValue>& oldValue) {
        OnPropertyChanged(fieldName, value, oldValue);
    });
    // A pooled instance would otherwise keep the visibility of its last use, and the server
    // sends a destroyed block's enter with State 1.
    SetVisible(Property->State != 1);
    ReportState();
}

void BlockEntity::OnHide(bool, const std::any&) {
    if (Property != nullptr) {
        Property->RegisterChangeCallback(nullptr);
    }
}

void BlockEntity::UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) {
    if (Property != nullptr) {
        Property->UpdateData(num, bytes);
    }
}

void BlockEntity::OnPropertyChanged(const std::string& fieldName, const PropertyValue&,
                                    const std::optional<PropertyValue>&) {
    if (fieldName != "State") {
        return;
    }
    if (Property->State == 0) {
        SetVisible(true);
    } else if (Property->State == 1) {
        SetVisible(false);
    }
    ReportState();
}

void BlockEntity::SetVisible(bool b) {
    if (engine::MeshRenderer* renderer = mesh.Get()) {
        renderer->SetEnabled(b);
    }
    if (engine::BoxCollider* collider = boxCollider.Get()) {
        collider->SetEnabled(b);
    }
}

Cell BlockEntity::GridCell() const {
    const engine::Vector3 p = GetGameObject().GetTransform().Position();
    return CellRules::CellOf(p.x, p.z);
}

void BlockEntity::ReportState() const {
    if (MapBlockData* grid = MapBlockData::Current()) {
        const Cell cell = GridCell();
        grid->SetState(cell.X, cell.Y, Property->State);
    }
}
