#pragma once

#include <any>
#include <memory>

#include "engine/scene/component.h"

namespace framework {

class UIForm;

// What a form does: a component on the root object of the form's template. The UI manager
// calls OnInit once per instance, then the rest as the form opens, stacks and closes.
class UIFormLogic : public engine::Component {
public:
    // The open form this logic serves; null while the instance is closed.
    UIForm* GetUIForm() const { return form_; }
    bool Available() const { return form_ != nullptr; }

    virtual void OnInit(const std::any& /*userData*/) {}
    virtual void OnOpen(const std::any& /*userData*/) {}
    virtual void OnClose(bool /*isShutdown*/, const std::any& /*userData*/) {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnCover() {}
    virtual void OnReveal() {}
    virtual void OnRefocus(const std::any& /*userData*/) {}
    virtual void OnUpdate(float /*elapsedSeconds*/, float /*realElapsedSeconds*/) {}
    virtual void OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

private:
    friend class UIManager;
    UIForm* form_ = nullptr;
};

}  // namespace framework
