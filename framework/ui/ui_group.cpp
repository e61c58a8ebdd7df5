/*
 * Keeps a stack of forms, top at index 0, and tells their logic when their place in it changes.
 * Push, Remove and BringToTop only edit the list; the caller follows them with Refresh, which
 * compares the depth, paused and covered state stored in a form with its new place and calls back
 * on a difference.
 */
#include "framework/ui/ui_group.h"

#include <algorithm>

namespace framework {

UIGroup::UIGroup(std::string name, int depth, std::unique_ptr<IUIGroupHelper> helper)
    : name_(std::move(name)), depth_(depth), helper_(std::move(helper)) {
    if (helper_) {
        helper_->SetDepth(depth_);
    }
}

void UIGroup::SetDepth(int depth) {
    if (depth == depth_) {
        return;
    }
    depth_ = depth;
    if (helper_) {
        helper_->SetDepth(depth_);
    }
    // The depths within the group stay the same here, so true is needed to make OnDepthChanged
    // report the new group depth.
    Refresh(true);
}

void UIGroup::SetPause(bool pause) {
    if (pause == pause_) {
        return;
    }
    pause_ = pause;
    Refresh(false);
}

void UIGroup::Push(UIForm& form) {
    forms_.insert(forms_.begin(), &form);
}

void UIGroup::Remove(UIForm& form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
}

void UIGroup::BringToTop(UIForm& form) {
    Remove(form);
    Push(form);
}

// With A on top, then B that pauses covered forms, then C, the depths become 2, 1 and 0: A ends
// resumed and revealed, B resumed but covered, C covered and paused.
void UIGroup::Refresh(bool depthsChanged) {
    // A callback may open or close forms of this group: walk a copy and skip the departed.
    const std::vector<UIForm*> forms = forms_;
    int depth = static_cast<int>(forms.size());
    // Starting from the group's own flag makes a paused group cover and pause its top form too.
    bool pause = pause_;
    bool cover = false;
    for (UIForm* form : forms) {
        if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) {
            continue;
        }
        --depth;
        UIFormLogic* alive = form->Logic();
        // A form whose logic is gone still takes up a depth, but it neither covers nor pauses the
        // forms below.
        if (alive == nullptr) {
            continue;
        }
        UIFormLogic& logic = *alive;
        if (form->depth_ != depth || depthsChanged) {
            form->depth_ = depth;
            logic.OnDepthChanged(depth_, depth);
        }
        if (pause) {
            if (!form->covered_) {
                form->covered_ = true;
                logic.OnCover();
            }
            if (!form->paused_) {
                form->paused_ = true;
                logic.OnPause();
            }
            continue;
        }
        if (form->paused_) {
            form->paused_ = false;
            logic.OnResume();
        }
        if (form->pauseCoveredUIForm_) {
            pause = true;
        }
        if (cover) {
            if (!form->covered_) {
                form->covered_ = true;
                logic.OnCover();
            }
        } else if (form->covered_) {
            form->covered_ = false;
            logic.OnReveal();
        }
        cover = true;
    }
}

}  // namespace framework
