#pragma once

#include <any>

#include "engine/scene/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "framework/ui/ui_form_logic.h"

// Base of the game's form logics: its own canvas sorted by the form's place in its group,
// stretched over the group, the main font on every plain text and dictionary keys translated.
class UIFormBase : public framework::UIFormLogic {
public:
    static constexpr int DepthFactor = 100;
    static constexpr int GroupDepthFactor = 10000;

    void OnInit(const std::any& userData) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

    // The sorting order of the form's own canvas.
    int Depth() const;
    int OriginalDepth() const { return m_OriginalDepth; }
    void SetOriginalDepth(int depth) { m_OriginalDepth = depth; }

    // Stops the form's routines (not its delayed calls) and asks the UI manager to close it.
    void Close();

    // An empty font is ignored.
    static void SetMainFont(const engine::Font& font);
    static const engine::Font& MainFont() { return s_MainFont; }

protected:
    UIFormBase() = default;
    UIFormBase(const UIFormBase&) = default;

    engine::Ref<engine::Canvas> m_CachedCanvas;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    int m_OriginalDepth = 0;

private:
    static engine::Font s_MainFont;
};
