/*
 * Couples a group's scene object to a helper's lifetime: the scene is kept by reference and has to
 * outlive the helper, whose destructor still uses it.
 */
#pragma once

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "framework/ui/ui_group_helper.h"

// A UI group's own canvas, sorted by the group's depth; the group's forms live under it.
class UIGroupHelper final : public framework::IUIGroupHelper {
public:
    // Neighbouring depths lie 10000 sorting orders apart: depth 2 sorts at 20000 and depth 3 at
    // 30000.
    static constexpr int DepthFactor = 10000;

    UIGroupHelper(engine::Scene& scene, const std::string& groupName);
    ~UIGroupHelper() override;
    // Two copies would share one scene object, and the first to be destroyed would take it from
    // the other.
    UIGroupHelper(const UIGroupHelper&) = delete;
    UIGroupHelper& operator=(const UIGroupHelper&) = delete;

    void SetDepth(int depth) override;
    engine::Transform* FormParent() const override;

    int Depth() const { return m_Depth; }
    engine::Canvas* CachedCanvas() const { return m_CachedCanvas.Get(); }

private:
    engine::Scene& scene_;
    engine::Ref<engine::GameObject> object_;
    engine::Ref<engine::Canvas> m_CachedCanvas;
    int m_Depth = 0;
};
