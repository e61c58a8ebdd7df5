/*
 * Requests a grid description from the server on a key press and draws the answer as flat quads
 * cloned from one inactive template. Awake builds the template, the subscription and the root
 * under which the clones are put, so nothing can be drawn before it has run in dev mode. Each
 * answer arrives through the event helper, clears the previous clones, has its sizes and cell
 * count checked, and only then is drawn. The outcome is reported whether the grid was drawn or
 * refused.
 */
#include "game/ui/debug_aoi.h"

#include <fmt/format.h>

#include <algorithm>

#include <cmath>
#include <cstdint>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "game/network/client/client_api.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_red_alert.h"
#include "ptm/cmd.pb.h"

const engine::Color DebugAOI::Yellow{255.0f / 255.0f, 235.0f / 255.0f, 4.0f / 255.0f, Alpha};
const engine::Color DebugAOI::Green{0.0f, 1.0f, 0.0f, Alpha};

namespace {

// The built-in unit square: a quad turned to lie flat, so that its local (x, y) run along
// world (x, z). Inactive: only its clones are drawn.
engine::GameObject& BuildRangeTemplate(engine::Scene& scene, engine::Transform& parent) {
    engine::GameObject& square = scene.CreateGameObject(DebugAOI::RangeTemplateName, &parent);
    square.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    square.AddComponent<engine::MeshRenderer>().mesh = engine::PrimitiveMesh::Quad;
    square.SetActive(false);
    return square;
}

// False for NaN and both infinities, which would otherwise end up in the positions and scales of
// the rectangles.
bool FiniteSize(float value) {
    return std::isfinite(value);
}

}  // namespace

void DebugAOI::Awake() {
    // Leaving here keeps eventHelper null and both references empty, which is why OnDestroy and
    // DrawRect test them.
    if (!GameEntry::Build().devMode) {
        SetEnabled(false);
        return;
    }
    engine::Scene& scene = GetScene();
    rangeTemplate = BuildRangeTemplate(scene, GetTransform());
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    // The handler captures this, so the subscription must not outlive the component; OnDestroy
    // passes the end of life on to the helper.
    eventHelper->Subscribe(ptm::Cmd_DebugAOIResp, [this](void*, const framework::GameEventArgs& e) {
        if (const auto* answer = EventHelper::GetUserData<ptm::DebugAOIResp>(e)) {
            OnDebugAOIData(*answer);
        }
    });
    // Under this object, so that the drawing goes with the scene.
    debugRoot = scene.CreateGameObject(DebugRootName, &GetTransform()).GetTransform();
}

void DebugAOI::Update() {
    const auto* input = App().services().Get<engine::InputSystem>();
    if (input == nullptr) {
        return;
    }
    // When both keys go down in the same frame, only the request of A is sent.
    if (input->GetKeyDown(engine::Key::A)) {
        ClientAPI::Instance().RequestDebugAOIData();
    } else if (input->GetKeyDown(engine::Key::B)) {
        ClientAPI::Instance().RequestDebugCmd(TowerCommand);
    }
}

void DebugAOI::OnDestroy() {
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
}

void DebugAOI::OnDebugAOIData(const ptm::DebugAOIResp& answer) {
    // Clearing comes before the checks, so a refused answer also removes the old drawing instead
    // of leaving a stale one.
    Clear();
    const float width = answer.width();
    const float height = answer.hegith();
    const float side = answer.aoidist();
    if (!FiniteSize(width) || !FiniteSize(height) || !FiniteSize(side)) {
        Report("DebugAOI: the answer's sizes are not finite numbers; nothing drawn", true);
        return;
    }
    DrawRect(width, height, {0.0f, 0.0f}, Yellow);
    const std::int64_t columns = answer.gridwidthnum();
    const std::int64_t rows = answer.gridheightnum();
    // The product is taken in 64 bits, so two 32-bit counts cannot overflow it. A grid of 64 x 64
    // = 4096 cells still passes, 65 x 64 = 4160 does not. A zero or negative count skips this test
    // and the loops below then draw no cells.
    if (columns > 0 && rows > 0 && static_cast<std::uint64_t>(columns * rows) > MaxCells) {
        Report(fmt::format("DebugAOI: a grid of {} x {} cells is more than {} to draw; only the "
                           "world is drawn",
                           columns, rows, MaxCells),
               true);
        return;
    }
    // Only the drawn size shrinks, not the spacing: with a side of 10, cells 9.9 wide start at 0,
    // 10, 20 and so on.
    const float cell = side - CellGap;
    for (std::int64_t i = 0; i < rows; ++i) {
        for (std::int64_t j = 0; j < columns; ++j) {
            DrawRect(cell, cell, {side * static_cast<float>(j), side * static_cast<float>(i)},
                     Green);
        }
    }
    Report(fmt::format("DebugAOI: world {} x {}, {} x {} cells of {}", width, height,
                       std::max<std::int64_t>(columns, 0), std::max<std::int64_t>(rows, 0), side),
           false);
}

void DebugAOI::Report(const std::string& text, bool isError) {
    if (isError) {
        spdlog::error("{}", text);
    } else {
        spdlog::info("{}", text);
    }
    UIRedAlert::Post(GetScene(), text, isError);
}

void DebugAOI::DrawRect(float width, float height, const engine::Vector2& lowerLeft,
                        const engine::Color& color) {
    // Either reference may be empty, and then the rectangle is silently left out.
    engine::GameObject* original = rangeTemplate.Get();
    engine::Transform* root = debugRoot.Get();
    if (original == nullptr || root == nullptr) {
        return;
    }
    engine::GameObject& rect = GetScene().Instantiate(*original, root);
    engine::Transform& transform = rect.GetTransform();
    // The position is the centre of the quad, hence the half sizes. The second cell of the first
    // row, with a side of 10, starts at (10, 0) and is centred at x = 14.95, z = 4.95.
    transform.SetLocalPosition(
        {lowerLeft.x + width * 0.5f, GroundLift, lowerLeft.y + height * 0.5f});
    transform.SetLocalScale({width, height, 1.0f});
    if (auto* renderer = rect.GetComponent<engine::MeshRenderer>()) {
        renderer->color = color;
    }
    // The template is inactive, so the clone is switched on here, once its place, size and colour
    // are set.
    rect.SetActive(true);
}

// Empties only debugRoot; the template hangs beside it under this object and survives for the next
// answer.
void DebugAOI::Clear() {
    engine::Transform* root = debugRoot.Get();
    if (root == nullptr) {
        return;
    }
    for (engine::Transform* child : root->Children()) {
        GetScene().Destroy(child->GetGameObject());
    }
}
