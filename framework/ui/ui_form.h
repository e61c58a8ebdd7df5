#pragma once

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "framework/ui/ui_form_logic.h"

namespace framework {

class UIGroup;

// An open form: its serial id, asset, group, place in the group and state there.
class UIForm {
public:
    UIForm(int serialId, std::string assetName, UIGroup& group, bool pauseCoveredUIForm,
           engine::GameObject& object, UIFormLogic& logic)
        : serialId_(serialId),
          assetName_(std::move(assetName)),
          group_(&group),
          pauseCoveredUIForm_(pauseCoveredUIForm),
          object_(object),
          logic_(&logic) {}

    int SerialId() const { return serialId_; }
    const std::string& UIFormAssetName() const { return assetName_; }
    UIGroup& GetUIGroup() const { return *group_; }
    // 0 at the bottom of the group; the top form has the highest depth.
    int DepthInUIGroup() const { return depth_; }
    bool PauseCoveredUIForm() const { return pauseCoveredUIForm_; }
    bool Paused() const { return paused_; }
    bool Covered() const { return covered_; }
    engine::GameObject* Handle() const { return object_.Get(); }
    // Null once the object was destroyed from outside the UI manager.
    UIFormLogic* Logic() const { return logic_.Get(); }

private:
    friend class UIGroup;
    int serialId_;
    std::string assetName_;
    UIGroup* group_;
    bool pauseCoveredUIForm_;
    engine::Ref<engine::GameObject> object_;
    engine::Ref<UIFormLogic> logic_;
    // A form enters paused and covered with no depth, so its first refresh resumes,
    // reveals and places it.
    int depth_ = -1;
    bool paused_ = true;
    bool covered_ = true;
};

}  // namespace framework
