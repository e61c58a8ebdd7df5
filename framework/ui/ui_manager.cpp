/*
 * Turns open requests into live forms and takes them down again. OpenUIForm files a request under
 * a new serial id; once a pooled instance or the loaded asset is at hand the serial goes into
 * ready_, and the next Update moves the request out of loading_ and into Complete or Fail.
 * Complete records the form in forms_ and its instance in formInstances_ under the same serial,
 * and Close undoes both and hands the instance back to the pool. The resource manager, event pool
 * and helper are held by reference and must outlive the manager.
 */
#include "framework/ui/ui_manager.h"

#include "engine/core/log.h"
#include "framework/ui/ui_events.h"

namespace framework {

UIManager::UIManager(ResourceManager& resources, EventPool& events, IUIFormHelper& helper,
                     PoolParams instancePool)
    : resources_(resources),
      events_(events),
      helper_(helper),
      instances_(instancePool, [this](Instance& instance) {
          // The reference is empty when the object was destroyed from outside, and then there is
          // nothing left to release.
          if (engine::GameObject* object = instance.object.Get()) {
              helper_.ReleaseUIForm(*object);
          }
      }) {}

UIManager::~UIManager() {
    Shutdown();
}

bool UIManager::AddUIGroup(const std::string& name, int depth) {
    if (name.empty() || HasUIGroup(name)) {
        spdlog::error("UI group '{}' cannot be added: empty or already present", name);
        return false;
    }
    // Without a factory the group gets a null helper, which UIGroup checks for before each use.
    groups_[name] = std::make_unique<UIGroup>(name, depth,
                                              groupHelpers_ ? groupHelpers_(name, depth) : nullptr);
    return true;
}

UIGroup* UIManager::GetUIGroup(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.get();
}

std::vector<UIGroup*> UIManager::GetAllUIGroups() const {
    std::vector<UIGroup*> all;
    for (const auto& [name, group] : groups_) {
        all.push_back(group.get());
    }
    return all;
}

int UIManager::OpenUIForm(const std::string& assetName, const std::string& groupName,
                          std::any userData, bool pauseCoveredUIForm, int priority) {
    // Checked before a serial is used up, so a refused open leaves no trace; Complete relies on
    // the group being there.
    if (!HasUIGroup(groupName)) {
        spdlog::error("UI form '{}' cannot be opened: no UI group '{}'", assetName, groupName);
        return 0;
    }
    // Incremented before use, so the first serial is 1 and 0 stays free to mean failure.
    const int serial = ++nextSerial_;
    Instance* pooled = instances_.Spawn(assetName);
    // An instance whose object was destroyed from outside can only be forgotten.
    while (pooled != nullptr && !pooled->Alive()) {
        instances_.Remove(pooled);
        pooled = instances_.Spawn(assetName);
    }
    // Filed before LoadAsset is called, so that a callback arriving during that call already finds
    // its entry.
    loading_.emplace(
        serial,
        Loading{
            assetName, groupName, pauseCoveredUIForm, std::move(userData), pooled, nullptr, {}});
    // Even with an instance at hand the form waits for Update, so the caller has the serial id
    // before OnOpen runs.
    if (pooled != nullptr) {
        ready_.push_back(serial);
        return serial;
    }
    auto callbacks = LoadAssetCallbacks::Either(
        [this, serial](std::shared_ptr<const Asset> asset, const std::string& error) {
            // The entry is gone if the form was closed while its asset loaded; the late result is
            // then dropped.
            const auto it = loading_.find(serial);
            if (it == loading_.end()) {
                return;
            }
            it->second.asset = std::move(asset);
            it->second.error = error;
            ready_.push_back(serial);
        });
    resources_.LoadAsset(assetName, AssetType::Template, priority, std::move(callbacks));
    return serial;
}

UIForm* UIManager::GetUIForm(int serialId) const {
    const auto it = forms_.find(serialId);
    return it == forms_.end() ? nullptr : it->second.get();
}

std::vector<UIForm*> UIManager::GetUIForms(const std::string& assetName) const {
    std::vector<UIForm*> found;
    for (const auto& [serial, form] : forms_) {
        if (form->UIFormAssetName() == assetName) {
            found.push_back(form.get());
        }
    }
    return found;
}

// Ordered by serial id, which is the order the opens were requested in, not necessarily the order
// they completed in.
std::vector<UIForm*> UIManager::GetAllLoadedUIForms() const {
    std::vector<UIForm*> all;
    for (const auto& [serial, form] : forms_) {
        all.push_back(form.get());
    }
    return all;
}

void UIManager::CloseUIForm(int serialId, std::any userData) {
    const auto loading = loading_.find(serialId);
    if (loading != loading_.end()) {
        // The pooled instance was taken when the open was requested, so a cancel must give it
        // back.
        if (loading->second.pooled != nullptr) {
            instances_.Unspawn(loading->second.pooled);
        }
        loading_.erase(loading);
        return;
    }
    UIForm* form = GetUIForm(serialId);
    if (form == nullptr) {
        spdlog::error("UI form {} cannot be closed: it is neither open nor loading", serialId);
        return;
    }
    Close(*form, false, userData);
}

void UIManager::CloseAllLoadedUIForms(std::any userData) {
    // The first entry is looked up afresh each time because OnClose may close other forms. Forms
    // opened from OnClose only join loading_, so they do not prolong the loop.
    while (!forms_.empty()) {
        Close(*forms_.begin()->second, false, userData);
    }
}

// The serials are copied first because CloseUIForm erases from loading_, which would invalidate an
// iterator over it.
void UIManager::CloseAllLoadingUIForms() {
    std::vector<int> serials;
    for (const auto& [serial, loading] : loading_) {
        serials.push_back(serial);
    }
    for (int serial : serials) {
        CloseUIForm(serial);
    }
}

void UIManager::RefocusUIForm(int serialId, std::any userData) {
    UIForm* form = GetUIForm(serialId);
    if (form == nullptr) {
        spdlog::error("UI form {} cannot be refocused: it is not open", serialId);
        return;
    }
    UIGroup& group = form->GetUIGroup();
    group.BringToTop(*form);
    // Forms that were above this one become covered, and paused if it pauses covered forms, before
    // OnRefocus is called.
    group.Refresh(false);
    if (UIFormLogic* logic = form->Logic()) {
        logic->OnRefocus(userData);
    }
}

void UIManager::Update(float elapsedSeconds, float realElapsedSeconds) {
    std::vector<int> ready;
    // Swapping the list out means that an open made ready by a callback below waits for the next
    // Update.
    ready.swap(ready_);
    for (int serial : ready) {
        const auto it = loading_.find(serial);
        if (it == loading_.end()) {
            continue;  // cancelled by a close
        }
        // The request leaves the map before any form code runs, so the serial no longer counts as
        // loading during OnInit and OnOpen.
        Loading loading = std::move(it->second);
        loading_.erase(it);
        // An empty error text is what marks a load as successful.
        if (loading.error.empty()) {
            Complete(serial, loading);
        } else {
            Fail(serial, loading);
        }
    }
    for (UIForm* form : GetAllLoadedUIForms()) {
        UIFormLogic* logic = HasUIForm(form->SerialId()) ? form->Logic() : nullptr;
        if (logic != nullptr) {
            logic->OnUpdate(elapsedSeconds, realElapsedSeconds);
        }
    }
    instances_.Update(realElapsedSeconds);
}

void UIManager::Complete(int serialId, Loading& loading) {
    // Groups are removed only by Shutdown, which drops the pending opens first, so the name
    // checked in OpenUIForm still resolves.
    UIGroup* group = GetUIGroup(loading.groupName);
    Instance* instance = loading.pooled;
    // The object may have been destroyed between the request and this Update; the open then fails
    // instead of falling back to a load.
    if (instance != nullptr && !instance->Alive()) {
        instances_.Remove(instance);
        loading.error = "pooled instance of '" + loading.assetName + "' was destroyed";
        Fail(serialId, loading);
        return;
    }
    if (instance == nullptr) {
        engine::GameObject* object = helper_.InstantiateUIForm(*loading.asset, *group);
        UIFormLogic* logic = object != nullptr ? helper_.GetUIFormLogic(*object) : nullptr;
        if (logic == nullptr) {
            if (object != nullptr) {
                helper_.ReleaseUIForm(*object);
            }
            loading.error = "UI form template '" + loading.assetName + "' " +
                            (object == nullptr ? "could not be built" : "has no form logic");
            Fail(serialId, loading);
            return;
        }
        // Keeps the instance inactive through OnInit; it is activated just before OnOpen.
        object->SetActive(false);
        // Registered under the asset name, the key OpenUIForm spawns by, so later opens of this
        // asset can reuse it.
        instance = &instances_.Register(loading.assetName,
                                        std::make_unique<Instance>(Instance{object, *logic}));
        // Runs for a new instance only. A reused one sees its opener's userData in OnOpen alone.
        logic->OnInit(loading.userData);
    }
    auto form =
        std::make_unique<UIForm>(serialId, loading.assetName, *group, loading.pauseCoveredUIForm,
                                 *instance->object.Get(), *instance->logic.Get());
    UIForm& opened = *form;
    forms_[serialId] = std::move(form);
    formInstances_[serialId] = instance;
    // Linked before OnOpen so that GetUIForm() and Available() work inside it.
    instance->logic->form_ = &opened;
    instance->object->SetActive(true);
    // The form is on top of its group during OnOpen, but the refresh that places, resumes and
    // reveals it comes afterwards.
    group->Push(opened);
    instance->logic->OnOpen(loading.userData);
    group->Refresh(false);
    events_.Fire(
        this, std::make_shared<OpenUIFormSuccessEventArgs>(&opened, std::move(loading.userData)));
}

// Pending opens reach this with their entry already out of loading_, so only the log line and the
// event remain to be done.
void UIManager::Fail(int serialId, Loading& loading) {
    spdlog::error("UI form {} of '{}' could not be opened: {}", serialId, loading.assetName,
                  loading.error);
    events_.Fire(this, std::make_shared<OpenUIFormFailureEventArgs>(
                           serialId, loading.assetName, loading.groupName, loading.error,
                           std::move(loading.userData)));
}

void UIManager::Close(UIForm& form, bool isShutdown, const std::any& userData) {
    const int serial = form.SerialId();
    UIGroup& group = form.GetUIGroup();
    UIFormLogic* logic = form.Logic();
    // Leaves the stack first, so OnClose sees the group without this form.
    group.Remove(form);
    if (logic != nullptr) {
        logic->OnClose(isShutdown, userData);
        // Cleared after OnClose, which can therefore still reach its form, and before the instance
        // goes back for reuse.
        logic->form_ = nullptr;
    }
    if (engine::GameObject* object = form.Handle()) {
        object->SetActive(false);
    }
    instances_.Unspawn(formInstances_.at(serial));
    formInstances_.erase(serial);
    // Keeps the record alive past its removal from forms_: the event needs its asset name, while
    // handlers already find the serial closed.
    auto record = std::move(forms_.at(serial));
    forms_.erase(serial);
    // On shutdown the remaining forms are about to close as well, so they are not resumed or
    // revealed, and no event is fired.
    if (!isShutdown) {
        group.Refresh(false);
        events_.Fire(this, std::make_shared<CloseUIFormCompleteEventArgs>(
                               serial, record->UIFormAssetName(), group.Name(), userData));
    }
}

// Open forms go first, since OnClose may request new opens, which the next step cancels. Both
// steps return their instances to the pool, so ReleaseAllUnused must follow them. Groups go last
// because forms refer to them while closing. A second call, such as the destructor's, finds the
// maps empty.
void UIManager::Shutdown() {
    while (!forms_.empty()) {
        Close(*forms_.begin()->second, true, {});
    }
    CloseAllLoadingUIForms();
    ready_.clear();
    instances_.ReleaseAllUnused();
    groups_.clear();
}

}  // namespace framework
