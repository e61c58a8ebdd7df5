#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/block_grid.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "framework/entity/entity_logic.h"
#include "game/world/entities/placed_entity.h"
#include "game/world/properties/block_property.h"
#include "game/world/properties/i_property_updater.h"
#include "game/world/rules/cell_rules.h"

// A map block: visible and solid while standing, neither once destroyed; it reports its state
// to the block grid. Where the scene offers a BlockGrid, the grid draws its body in one mesh with
// its neighbours and its own renderers stay off.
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
    // Drawn and solid: not destroyed.
    bool Standing() const { return standing_; }
    // The grid drawing the block, or null where its own renderers do.
    const engine::BlockGrid* DrawnBy() const { return grid_.Get(); }

    Cell GridCell() const;

private:
    void ReportState() const;
    // Hands the body to the scene's grid when it can be drawn there: its renderers are plain
    // cubes along the axes and it stands at the centre of a grid cell.
    void JoinGrid();
    // The renderers as boxes of a grid cell; empty when one is not a plain box.
    engine::BlockGrid::Style StyleOfRenderers() const;

    std::vector<engine::Ref<engine::MeshRenderer>> renderers_;
    engine::Ref<engine::BlockGrid> grid_;
    int style_ = -1;
    int gridX_ = 0, gridZ_ = 0;
    bool standing_ = false;
};
