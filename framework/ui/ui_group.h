#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/ui_form.h"
#include "framework/ui/ui_group_helper.h"

namespace framework {

// A named stack of forms at one depth. The newest (or refocused) form is on top; forms below
// it are covered, and every form below one that pauses covered forms is paused too.
class UIGroup {
public:
    UIGroup(std::string name, int depth, std::unique_ptr<IUIGroupHelper> helper);

    const std::string& Name() const { return name_; }
    int Depth() const { return depth_; }
    // Re-places every form (their group depth changed).
    void SetDepth(int depth);
    bool Pause() const { return pause_; }
    void SetPause(bool pause);
    IUIGroupHelper* Helper() const { return helper_.get(); }

    std::size_t UIFormCount() const { return forms_.size(); }
    // Top first.
    const std::vector<UIForm*>& UIForms() const { return forms_; }
    UIForm* CurrentUIForm() const { return forms_.empty() ? nullptr : forms_.front(); }

private:
    friend class UIManager;
    void Push(UIForm& form);
    void Remove(UIForm& form);
    void BringToTop(UIForm& form);
    void Refresh(bool depthsChanged);

    std::string name_;
    int depth_;
    bool pause_ = false;
    std::unique_ptr<IUIGroupHelper> helper_;
    std::vector<UIForm*> forms_;
};

}  // namespace framework
