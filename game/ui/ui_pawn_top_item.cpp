/*
 * Keeps a name label above one pawn and flashes short gain texts on it. Init binds the label and
 * hands the pawn callbacks for name changes and gains. In each step Follow computes the label's
 * screen rectangle, the caller turns all rectangles into placements, and Apply moves and fades the
 * label. Follow has to come before Apply, which starts from the rectangle Follow stored. The pawn
 * is matched by entity id as well as by reference, because a pooled pawn can return as another
 * entity.
 */
#include "game/ui/ui_pawn_top_item.h"

#include <algorithm>

#include "engine/scene/clone_map.h"
#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/entity/entity.h"

void UIPawnTopItem::RemapReferences(const engine::CloneMap& map) {
    // Without the remapping a clone would write its name into the template's text.
    pawnName = map.Map(pawnName);
    tapLab = map.Map(tapLab);
    plate = map.Map(plate);
}

void UIPawnTopItem::Init(PawnEntity& pawn, engine::Camera* gameCamera) {
    mainCamera = gameCamera;
    GetGameObject().SetActive(true);
    if (engine::Text* tap = tapLab.Get()) {
        tap->GetGameObject().SetActive(false);
    }
    owner = pawn;
    // Follow compares this id with the pawn's current one to notice that the object now serves
    // another entity.
    ownerId_ = pawn.GetEntity() != nullptr ? pawn.GetEntity()->Id() : 0;
    anchor_.own = pawn.IsPlayer();
    if (engine::Text* name = pawnName.Get()) {
        name->color = anchor_.own ? OwnNameColor : NameColor;
    }
    if (engine::Image* back = plate.Get()) {
        back->color = anchor_.own ? OwnPlateColor : PlateColor;
    }
    RefreshName(pawn.Property != nullptr ? pawn.Property->Name : std::string());
    // The label may be destroyed before the pawn hides: the pawn holds it weakly.
    pawn.SetTopPanel({.refreshName =
                          [self = engine::Ref<UIPawnTopItem>(this)](const std::string& newName) {
                              if (UIPawnTopItem* item = self.Get()) {
                                  item->RefreshName(newName);
                              }
                          },
                      .showTap =
                          [self = engine::Ref<UIPawnTopItem>(this)](int tapType) {
                              if (UIPawnTopItem* item = self.Get()) {
                                  item->ShowTap(static_cast<ETap>(tapType));
                              }
                          }});
}

void UIPawnTopItem::RefreshName(const std::string& newName) {
    if (engine::Text* name = pawnName.Get()) {
        name->text = newName;
    }
}

std::string UIPawnTopItem::TapTextOf(ETap tapType) {
    // The pawn's callback casts a bare int to ETap, so values outside the enum can arrive; they
    // leave the switch like Kill and get the kill text.
    switch (tapType) {
        case ETap::Speed:
            return "速度+1";
        case ETap::Count:
            return "数量+1";
        case ETap::Power:
            return "威力+1";
        case ETap::Kill:
            break;
    }
    return "击杀+1";
}

engine::Color UIPawnTopItem::TapColorOf(ETap tapType) const {
    // Values outside the enum share the Kill colour, in step with TapTextOf.
    switch (tapType) {
        case ETap::Speed:
            return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
        case ETap::Count:
            return blue;
        case ETap::Power:
            return {1.0f, 0.0f, 0.0f, 1.0f};
        case ETap::Kill:
            break;
    }
    return {0.0f, 1.0f, 0.0f, 1.0f};
}

void UIPawnTopItem::ShowTap(ETap tapType) {
    engine::Text* tap = tapLab.Get();
    if (tap == nullptr) {
        return;
    }
    // Otherwise the older timer would hide the new text too early: a gain shown 1.0 s after the
    // first would vanish after 0.5 s.
    CancelInvoke(tapHide_);
    tap->color = TapColorOf(tapType);
    tap->text = TapTextOf(tapType);
    tap->GetGameObject().SetActive(true);
    tapHide_ = Invoke(TapSeconds, [this] {
        // The timer has fired, so its id is forgotten and a later ShowTap does not cancel a spent
        // one.
        tapHide_ = 0;
        if (engine::Text* shown = tapLab.Get()) {
            shown->GetGameObject().SetActive(false);
        }
    });
}

std::string UIPawnTopItem::TapText() const {
    const engine::Text* tap = tapLab.Get();
    // The text component keeps its last string while hidden, so the active flag decides whether
    // there is a gain to report.
    return tap != nullptr && tap->GetGameObject().ActiveSelf() ? tap->text : std::string();
}

bool UIPawnTopItem::Follow(const engine::Vector2& screenSize) {
    PawnEntity* pawn = owner.Get();
    const framework::Entity* entity = pawn != nullptr ? pawn->GetEntity() : nullptr;
    // The show has ended when the pawn or its entity is gone, when the entity's id has changed, or
    // when the pawn's object is inactive.
    if (entity == nullptr || entity->Id() != ownerId_ ||
        !pawn->GetGameObject().ActiveInHierarchy()) {
        return false;
    }
    const engine::Camera* camera = mainCamera.Get();
    engine::RectTransform* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (camera == nullptr || rect == nullptr) {
        // Returning false would make the form destroy the label, so a missing camera or rect only
        // leaves the anchor as it was.
        return true;
    }
    // The size is set first because the rectangle's corner is worked out from it.
    rect->sizeDelta = LabelSize();
    const engine::Vector3 position = pawn->GetTransform().Position();
    const engine::Vector3 screen =
        camera->WorldToScreenPoint({position.x, position.y + heightOffset, position.z}, screenSize);
    const engine::Vector2 size = rect->sizeDelta;
    // Turns the projected pivot point into the minimum corner: with pivot 0.5, size 100 by 28 and
    // screen point (400, 300) the corner is (350, 286).
    anchor_.rect.min = engine::Vector2{screen.x, screen.y} - rect->pivot * size;
    anchor_.rect.size = size;
    anchor_.depth = screen.z;
    return true;
}

void UIPawnTopItem::Apply(const LabelDeclutter::Placement& placement, float deltaTime) {
    // A new target starts the ease from the offset reached so far, so a change in mid-ease causes
    // no jump.
    if (placement.offset != easeTarget_) {
        easeFrom_ = offset_;
        easeTarget_ = placement.offset;
        easeTime_ = 0.0f;
    }
    // The cap makes the ratio end at exactly 1. Going from 0 to 20 in steps of 0.02 s, the offset
    // is 4 after the first step and 20 after the fifth.
    easeTime_ = std::min(EaseSeconds, easeTime_ + deltaTime);
    offset_ = easeFrom_ + (easeTarget_ - easeFrom_) * (easeTime_ / EaseSeconds);
    SetAlpha(placement.behind ? LabelDeclutter::BehindAlpha : 1.0f);
    if (engine::RectTransform* rect = GetGameObject().GetComponent<engine::RectTransform>()) {
        // Reverses the pivot subtraction in Follow; the declutter offset shifts the label only
        // vertically.
        const engine::Vector2 pivot = anchor_.rect.min + rect->pivot * anchor_.rect.size;
        rect->SetPosition(pivot + engine::Vector2{0.0f, offset_});
    }
}

engine::Vector2 UIPawnTopItem::LabelSize() const {
    const engine::Text* name = pawnName.Get();
    if (name == nullptr) {
        return {0.0f, 0.0f};
    }
    float width = name->DrawnSize().x;
    if (width <= 0.0f) {
        // Headless nothing is drawn: Latin letters take about half an em, the rest a whole.
        for (const unsigned char c : name->text) {
            if (c < 0x80) {
                width += 0.56f * static_cast<float>(name->fontSize);
            } else if ((c & 0xC0) == 0xC0) {
                // In UTF-8 a lead byte has its top two bits set, while continuation bytes start
                // with 10 and are skipped, so a three-byte character counts once. Two Latin
                // letters and one such character at font size 20 give 11.2 + 11.2 + 20 = 42.4, or
                // 54.4 with the margin.
                width += static_cast<float>(name->fontSize);
            }
        }
    }
    const float height = static_cast<float>(name->fontSize) + 8.0f;
    return {width + 12.0f, height};
}

float UIPawnTopItem::Alpha() const {
    const engine::Text* name = pawnName.Get();
    return name != nullptr ? name->color.a : 0.0f;
}

void UIPawnTopItem::SetAlpha(float alpha) {
    if (engine::Text* name = pawnName.Get()) {
        name->color.a = alpha;
    }
    if (engine::Image* back = plate.Get()) {
        // Scales the plate's constant alpha, not its current one, so repeated calls do not fade it
        // further. At 0.5 the own plate gets 0.425; the name takes the value directly because both
        // name colours have alpha 1.
        back->color.a = (anchor_.own ? OwnPlateColor : PlateColor).a * alpha;
    }
}
