#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/object_pool.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_helper.h"
#include "framework/ui/ui_group.h"

namespace framework {

// Opens forms by asset path into named groups. Opening is asynchronous: the form opens on a
// later Update, from an unused instance of the same asset when there is one (it keeps the
// logic it was initialised with), otherwise from its loaded template. Every open gets a new
// serial id; closing a form still loading cancels it.
class UIManager {
public:
    using GroupHelperFactory =
        std::function<std::unique_ptr<IUIGroupHelper>(const std::string& name, int depth)>;

    UIManager(ResourceManager& resources, EventPool& events, IUIFormHelper& helper,
              PoolParams instancePool = {});
    ~UIManager();
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Makes the helper of each group added afterwards.
    void SetGroupHelperFactory(GroupHelperFactory factory) { groupHelpers_ = std::move(factory); }
    bool AddUIGroup(const std::string& name, int depth);
    bool HasUIGroup(const std::string& name) const { return groups_.count(name) > 0; }
    UIGroup* GetUIGroup(const std::string& name) const;
    std::vector<UIGroup*> GetAllUIGroups() const;

    // The serial id, or 0 (with an error line) when the group does not exist.
    int OpenUIForm(const std::string& assetName, const std::string& groupName,
                   std::any userData = {}, bool pauseCoveredUIForm = false,
                   int priority = ResourceManager::kDefaultPriority);
    bool HasUIForm(int serialId) const { return forms_.count(serialId) > 0; }
    bool IsLoadingUIForm(int serialId) const { return loading_.count(serialId) > 0; }
    UIForm* GetUIForm(int serialId) const;
    // The open forms of that asset, oldest first.
    std::vector<UIForm*> GetUIForms(const std::string& assetName) const;
    std::vector<UIForm*> GetAllLoadedUIForms() const;
    std::size_t LoadingUIFormCount() const { return loading_.size(); }

    // Closes an open form or cancels a loading one; an unknown serial id is logged.
    void CloseUIForm(int serialId, std::any userData = {});
    void CloseAllLoadedUIForms(std::any userData = {});
    void CloseAllLoadingUIForms();
    void RefocusUIForm(int serialId, std::any userData = {});

    void Update(float elapsedSeconds, float realElapsedSeconds);
    // Closes everything (isShutdown), drops pending opens and releases every instance.
    void Shutdown();

private:
    struct Instance {
        engine::Ref<engine::GameObject> object;
        engine::Ref<UIFormLogic> logic;
        bool Alive() const { return object && logic; }
    };
    struct Loading {
        std::string assetName;
        std::string groupName;
        bool pauseCoveredUIForm;
        std::any userData;
        Instance* pooled;
        std::shared_ptr<const Asset> asset;
        std::string error;
    };

    void Complete(int serialId, Loading& loading);
    void Fail(int serialId, Loading& loading);
    void Close(UIForm& form, bool isShutdown, const std::any& userData);

    ResourceManager& resources_;
    EventPool& events_;
    IUIFormHelper& helper_;
    ObjectPool<Instance> instances_;
    GroupHelperFactory groupHelpers_;
    std::map<std::string, std::unique_ptr<UIGroup>> groups_;
    std::map<int, std::unique_ptr<UIForm>> forms_;
    std::map<int, Instance*> formInstances_;
    std::map<int, Loading> loading_;
    std::vector<int> ready_;
    int nextSerial_ = 0;
};

}  // namespace framework
