#pragma once

#include <any>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/ui/label_declutter.h"
#include "game/ui/ui_form_base.h"
#include "game/ui/ui_pawn_top_item.h"

class EventHelper;

// The form of the pawns' name labels. Its opening tells the game procedure that the world
// may be entered; each pawn that announces itself gets a label, and every physics step the
// labels follow their pawns and are decluttered together.
class UIPawnTop final : public engine::Cloneable<UIPawnTop, UIFormBase> {
public:
    // Set in the layout.
    engine::Ref<engine::GameObject> itemTemplate;
    engine::Ref<engine::Camera> mainCamera;
    std::unique_ptr<EventHelper> eventHelper;

    UIPawnTop();
    ~UIPawnTop() override;
    // A copy has its own subscription and labels, made when it opens.
    UIPawnTop(const UIPawnTop& other);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void FixedUpdate() override;

    UIPawnTopItem* AddTopItem(PawnEntity& pawn);
    const std::vector<engine::Ref<UIPawnTopItem>>& Items() const { return items_; }

private:
    void OnAddTopItem(const framework::GameEventArgs& e);
    engine::Vector2 ScreenSize() const;

    std::vector<engine::Ref<UIPawnTopItem>> items_;
    std::vector<LabelDeclutter::Label> labels_;
    std::vector<LabelDeclutter::Placement> placements_;
    std::vector<std::size_t> drawOrder_;
    LabelDeclutter declutter_;
};
