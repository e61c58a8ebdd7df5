/*
 * Creates, moves and orders the labels above the pawns. An AddPawnTop event leads to AddTopItem,
 * which clones the template and binds the clone to its pawn and the camera. Each FixedUpdate drops
 * the labels that have ended, collects the anchors of the rest, places them together and applies
 * the result. Within a step the items, labels and placements are matched by index, so their order
 * must not change between those stages.
 */
#include "game/ui/ui_pawn_top.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/ui_system.h"
#include "framework/entity/entity.h"
#include "game/network/event_args.h"
#include "game/network/event_helper.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"

UIPawnTop::UIPawnTop() = default;

UIPawnTop::~UIPawnTop() = default;

// Only the base and the template reference are carried over; the camera is looked up again in
// OnOpen.
UIPawnTop::UIPawnTop(const UIPawnTop& other) : Cloneable(other), itemTemplate(other.itemTemplate) {}

void UIPawnTop::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(Constant::EventDef::AddPawnTop,
                           [this](void*, const framework::GameEventArgs& e) { OnAddTopItem(e); });
    if (engine::GameObject* item = itemTemplate.Get()) {
        // The template itself stays hidden; Init switches each clone on.
        item->SetActive(false);
    }
    // The subscription is made before this event goes out, so a pawn announced in response to it
    // finds a listener.
    GameEntry::Event().Fire(this, std::make_shared<EventArgs>(
                                      Constant::UIEventDef::PawnTopPanelLoaded, EventUserData()));
    engine::GameObject* tagged = GetScene().FindWithTag(Constant::Tag::GameCamera);
    mainCamera = tagged != nullptr ? tagged->GetComponent<engine::Camera>() : nullptr;
}

void UIPawnTop::OnClose(bool isShutdown, const std::any& userData) {
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
    for (const engine::Ref<UIPawnTopItem>& item : items_) {
        if (UIPawnTopItem* label = item.Get()) {
            GetScene().Destroy(label->GetGameObject());
        }
    }
    items_.clear();
    UIFormBase::OnClose(isShutdown, userData);
}

void UIPawnTop::OnAddTopItem(const framework::GameEventArgs& e) {
    if (PawnEntity* pawn = EventHelper::GetUserData<PawnEntity>(e)) {
        AddTopItem(*pawn);
    }
}

UIPawnTopItem* UIPawnTop::AddTopItem(PawnEntity& pawn) {
    const engine::GameObject* original = itemTemplate.Get();
    const framework::Entity* entity = pawn.GetEntity();
    // Both are checked before cloning, so this failure leaves no stray object in the scene.
    if (original == nullptr || entity == nullptr) {
        return nullptr;
    }
    engine::GameObject& clone = GetScene().Instantiate(*original, &GetTransform());
    clone.SetName("Item-" + std::to_string(entity->Id()));
    clone.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    UIPawnTopItem* item = clone.GetComponent<UIPawnTopItem>();
    if (item == nullptr) {
        // A clone without the component could not be tracked in the list, and nothing would remove
        // it later.
        GetScene().Destroy(clone);
        return nullptr;
    }
    item->Init(pawn, mainCamera.Get());
    items_.push_back(item);
    return item;
}

engine::Vector2 UIPawnTop::ScreenSize() const {
    const engine::UiSystem* ui = App().services().Get<engine::UiSystem>();
    return ui != nullptr ? ui->ScreenSize() : engine::Vector2{0.0f};
}

void UIPawnTop::FixedUpdate() {
    const engine::Vector2 screen = ScreenSize();
    // Removes labels whose object is gone as well as those whose Follow reports the end; only the
    // latter still have an object to destroy. The loops below dereference the items without a
    // check and rely on this pass.
    std::erase_if(items_, [&](const engine::Ref<UIPawnTopItem>& ref) {
        UIPawnTopItem* item = ref.Get();
        if (item != nullptr && item->Follow(screen)) {
            return false;
        }
        if (item != nullptr) {
            GetScene().Destroy(item->GetGameObject());
        }
        return true;
    });
    labels_.clear();
    for (const engine::Ref<UIPawnTopItem>& item : items_) {
        labels_.push_back(item->Anchor());
    }
    // The placements are read by item index below, so there has to be one for each label, in the
    // same order.
    declutter_.Place(labels_, placements_);
    const float step = GetTime().DeltaTime();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i]->Apply(placements_[i], step);
    }
    // Drawn in placement order: the own label last, on top of all.
    drawOrder_.resize(items_.size());
    // Indices are sorted instead of the items, which keeps items and placements matched. Each move
    // to last sibling puts a label over the earlier ones: with draw orders 2, 0, 1 the items are
    // visited as 1, 2, 0, and item 0 ends on top.
    std::iota(drawOrder_.begin(), drawOrder_.end(), std::size_t{0});
    std::sort(drawOrder_.begin(), drawOrder_.end(), [&](std::size_t a, std::size_t b) {
        return placements_[a].drawOrder < placements_[b].drawOrder;
    });
    for (const std::size_t i : drawOrder_) {
        items_[i]->GetTransform().SetAsLastSibling();
    }
}
