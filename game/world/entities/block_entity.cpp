/*
 * Shows a map block and keeps its drawing, its collider and the map data in step with the State of
 * its property. OnShow places the block, JoinGrid decides whether a shared BlockGrid can draw it,
 * and SetVisible then switches either the grid cell or the block's own renderers. Later data
 * enters through UpdateProps, and the property's callback leads it to OnPropertyChanged. OnHide
 * drops the callback and gives up the cell, so that the instance can be shown again elsewhere.
 */
#include "game/world/entities/block_entity.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/world/map/map_block_data.h"

namespace {

// Cell coordinates of a grid at whole units: what is nearer than this is equal.
constexpr float kGridTolerance = 1e-3f;

bool Near(float a, float b) {
    return std::abs(a - b) <= kGridTolerance;
}

}  // namespace

void BlockEntity::OnInit(const std::any&) {
    mesh = GetGameObject().GetComponentInChildren<engine::MeshRenderer>(true);
    boxCollider = GetGameObject().GetComponentInChildren<engine::BoxCollider>(true);
    // The whole body is collected once here, since both SetVisible and StyleOfRenderers have to
    // cover every part of it.
    for (engine::MeshRenderer* renderer :
         GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        renderers_.emplace_back(renderer);
    }
}

void BlockEntity::OnShow(const std::any& userData) {
    const auto* param = std::any_cast<InitParam>(&userData);
    if (param == nullptr || param->Property == nullptr) {
        spdlog::error("BlockEntity shown without an InitParam");
        return;
    }
    // The position comes first, because JoinGrid and ReportState both work out the block's cell
    // from it.
    GetGameObject().GetTransform().SetPosition(param->Pos);
    Property = param->Property;
    // The callback captures this while the property is shared, so OnHide has to take it off again.
    Property->RegisterChangeCallback([this](const std::string& fieldName,
                                            const PropertyValue& value,
                                            const std::optional<PropertyValue>& oldValue) {
        OnPropertyChanged(fieldName, value, oldValue);
    });
    // Must precede SetVisible, which looks at grid_ to choose between the grid cell and the
    // renderers.
    JoinGrid();
    // A pooled instance would otherwise keep the visibility of its last use, and the server
    // sends a destroyed block's enter with State 1.
    SetVisible(Property->State != 1);
    ReportState();
}

void BlockEntity::OnHide(bool, const std::any&) {
    if (Property != nullptr) {
        Property->RegisterChangeCallback(nullptr);
    }
    // A destroyed block has already given up its cell in SetVisible, so only a standing one clears
    // it here.
    if (engine::BlockGrid* grid = grid_.Get(); grid != nullptr && standing_) {
        grid->Clear(gridX_, gridZ_);
    }
    grid_ = nullptr;
}

void BlockEntity::JoinGrid() {
    grid_ = nullptr;
    engine::BlockGrid* grid = App().services().Get<engine::BlockGrid>();
    if (grid == nullptr) {
        return;
    }
    // Brings the block's world position into the grid's own space; the 1 in the fourth component
    // lets the grid's translation count.
    const engine::Vector3 local =
        engine::Vector3(glm::inverse(grid->GetTransform().LocalToWorldMatrix()) *
                        engine::Vector4(GetGameObject().GetTransform().Position(), 1.0f));
    // Only a block at a cell's centre and at height 0 qualifies. A local x of 3.5 gives cell 3,
    // and -2.5 gives cell -3, while 3.2 is too far from 3.5 and leaves the block to its own
    // renderers.
    const float x = std::floor(local.x), z = std::floor(local.z);
    if (!Near(local.x, x + 0.5f) || !Near(local.z, z + 0.5f) || !Near(local.y, 0.0f)) {
        return;
    }
    const engine::BlockGrid::Style style = StyleOfRenderers();
    // Empty stands for two cases: a body without renderers and one with a part that the grid
    // cannot draw.
    if (style.empty()) {
        return;
    }
    grid_ = grid;
    style_ = grid->StyleId(style);
    gridX_ = static_cast<int>(x);
    gridZ_ = static_cast<int>(z);
}

engine::BlockGrid::Style BlockEntity::StyleOfRenderers() const {
    engine::BlockGrid::Style style;
    // Measured relative to the block, equal bodies give equal boxes wherever they stand.
    const engine::Matrix4 toBlock =
        glm::inverse(GetGameObject().GetTransform().LocalToWorldMatrix());
    for (const auto& ref : renderers_) {
        const engine::MeshRenderer* renderer = ref.Get();
        // One unsuitable part, such as a translucent one, rejects the whole body, so a block is
        // never drawn half by the grid and half by itself.
        if (renderer == nullptr || renderer->mesh != engine::PrimitiveMesh::Cube ||
            renderer->material != nullptr || renderer->color.a < 1.0f) {
            return {};
        }
        const engine::Matrix4 m = toBlock * renderer->GetTransform().LocalToWorldMatrix();
        // A rotation puts values off the diagonal of the upper 3x3 part, so even a quarter turn is
        // refused; pure scaling stays on the diagonal.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                if (row != column && !Near(m[column][row], 0.0f)) {
                    return {};  // turned: not a box of the grid
                }
            }
        }
        // The block stands at its cell's centre: the cell's corner is half a unit away.
        const engine::Vector3 centre = engine::Vector3(m[3]) + engine::Vector3{0.5f, 0.0f, 0.5f};
        // The absolute value keeps mirrored parts from giving negative sizes. A part of scale 1
        // raised by 0.5 has its centre at (0.5, 0.5, 0.5) and fills the cell from (0, 0, 0) to (1,
        // 1, 1).
        const engine::Vector3 half = glm::abs(engine::Vector3{m[0][0], m[1][1], m[2][2]}) * 0.5f;
        style.push_back({centre - half, centre + half, renderer->color});
    }
    return style;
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
    // Values other than 0 and 1 leave the visibility as it is but are still reported to the map.
    if (Property->State == 0) {
        SetVisible(true);
    } else if (Property->State == 1) {
        SetVisible(false);
    }
    ReportState();
}

void BlockEntity::SetVisible(bool b) {
    standing_ = b;
    engine::BlockGrid* grid = grid_.Get();
    // All of the body goes, its top plate as well.
    for (const auto& ref : renderers_) {
        if (engine::MeshRenderer* renderer = ref.Get()) {
            // With a grid the renderers stay off even while the block stands, or the body would be
            // drawn twice.
            renderer->SetEnabled(b && grid == nullptr);
        }
    }
    if (grid != nullptr) {
        if (b) {
            grid->Set(gridX_, gridZ_, style_);
        } else {
            grid->Clear(gridX_, gridZ_);
        }
    }
    if (engine::BoxCollider* collider = boxCollider.Get()) {
        collider->SetEnabled(b);
    }
}

Cell BlockEntity::GridCell() const {
    const engine::Vector3 p = GetGameObject().GetTransform().Position();
    return CellRules::CellOf(p.x, p.z);
}

// The map cell comes from the world position, with world z as Y, whereas gridX_ and gridZ_ count
// in the BlockGrid's own space. Property must be set before this is called.
void BlockEntity::ReportState() const {
    if (MapBlockData* grid = MapBlockData::Current()) {
        const Cell cell = GridCell();
        grid->SetState(cell.X, cell.Y, Property->State);
    }
}
