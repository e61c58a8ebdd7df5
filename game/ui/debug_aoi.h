#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "game/network/event_helper.h"
#include "ptm/baseMsg.pb.h"

// A developer overlay (--dev only): A asks the server for its area-of-interest grid, B sends
// the "PlayerTower" command. Each answer replaces the drawing: the world, then every cell, as
// translucent rectangles lying on the ground.
class DebugAOI final : public engine::Cloneable<DebugAOI, engine::Component> {
public:
    static constexpr const char* RangeTemplateName = "AOIRange";
    static constexpr const char* DebugRootName = "DebugRoot";
    static constexpr const char* TowerCommand = "PlayerTower";
    static constexpr float Alpha = 0.2f;
    // Between neighbouring cells, so that their borders show.
    static constexpr float CellGap = 0.1f;
    // Just above the ground plane, which would otherwise hide the rectangles.
    static constexpr float GroundLift = 0.02f;
    // A server's answer is outside input: a grid beyond this is refused, not drawn.
    static constexpr std::size_t MaxCells = 4096;
    static const engine::Color Yellow;
    static const engine::Color Green;

    std::unique_ptr<EventHelper> eventHelper;
    engine::Ref<engine::GameObject> rangeTemplate;
    engine::Ref<engine::Transform> debugRoot;

    DebugAOI() = default;
    // A copy sets itself up when it wakes.
    DebugAOI(const DebugAOI& other) : engine::Cloneable<DebugAOI, engine::Component>(other) {}

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnDebugAOIData(const ptm::DebugAOIResp& answer);

private:
    // A rectangle of the ground: (x, y) of the answer's plane are world (x, z).
    void DrawRect(float width, float height, const engine::Vector2& lowerLeft,
                  const engine::Color& color);
    void Clear();
    // A log line, and an alert for the developer when the HUD is open.
    void Report(const std::string& text, bool isError);
};
