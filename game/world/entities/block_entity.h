#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/math/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "framework/entity/entity_logic.h"
#include "game/world/entities/placed_entity.h"
#include "game/world/properties/block_property.h"
#include "game/world/properties/i_property_updater.h"
#include "game/world/rules/cell_rules.h"

// A map block: visible and solid while standing, neither once destroyed; it reports its state
// to the block grid.
class BlockEntity final : public framework::EntityLogic, public IPropertyUpdater {
public:
    using InitParam = PlacedInitParam<BlockProperty>;

    engine::Ref<engine::MeshRenderer> mesh;
    engine::Ref<engine::BoxCollider> boxCollider;
    std::shared_ptr<BlockProperty> Property;

    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) override;
    void OnPropertyChanged(const std::string& fieldName, const PropertyValue& value,
                           const std::optional<PropertyValue>& oldValue);
    void SetVisible(bool b);

    Cell GridCell() const;

private:
    void ReportState() const;
};
