#pragma once

#include <string>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/label_declutter.h"
#include "game/world/entities/pawn_entity.h"

// One pawn's floating name label, with the gain texts of the local player. It is bound to
// one show of its pawn and goes when that show ends, whatever the pooled pawn does next.
class UIPawnTopItem final : public engine::Cloneable<UIPawnTopItem, engine::Component> {
public:
    enum class ETap { Speed = 0, Count = 1, Power = 2, Kill = 3 };

    static constexpr float TapSeconds = 1.5f;
    static constexpr float EaseSeconds = 0.1f;
    // Colours no other label and no gain text uses.
    inline static const engine::Color OwnNameColor{1.0f, 0.45f, 0.9f, 1.0f};
    inline static const engine::Color OwnPlateColor{0.25f, 0.0f, 0.3f, 0.85f};
    inline static const engine::Color NameColor{1.0f, 1.0f, 1.0f, 1.0f};
    inline static const engine::Color PlateColor{0.0f, 0.0f, 0.0f, 0.45f};

    // Set in the layout.
    engine::Ref<engine::Text> pawnName;
    engine::Ref<engine::Text> tapLab;
    engine::Ref<engine::Image> plate;
    float heightOffset = 0.5f;
    engine::Color blue{50.0f / 255.0f, 225.0f / 255.0f, 1.0f, 1.0f};

    engine::Ref<PawnEntity> owner;
    engine::Ref<engine::Camera> mainCamera;

    // A clone's texts are its own, not the template's.
    void RemapReferences(const engine::CloneMap& map) override;

    void Init(PawnEntity& pawn, engine::Camera* gameCamera);
    void RefreshName(const std::string& newName);
    // Shows the gain text for 1.5 s; a second one replaces it and starts the time again.
    void ShowTap(ETap tapType);

    // Projects the pawn's anchor for this step; false once the bound show has ended.
    bool Follow(const engine::Vector2& screenSize);
    const LabelDeclutter::Label& Anchor() const { return anchor_; }
    // Eases to the placement's offset over EaseSeconds of physics steps.
    void Apply(const LabelDeclutter::Placement& placement, float deltaTime);

    // The name's own size with a margin: what the plate covers and what the declutter sees.
    engine::Vector2 LabelSize() const;
    int OwnerId() const { return ownerId_; }
    bool Own() const { return anchor_.own; }
    float Alpha() const;
    float Offset() const { return offset_; }
    std::string TapText() const;

    static std::string TapTextOf(ETap tapType);
    engine::Color TapColorOf(ETap tapType) const;

private:
    void SetAlpha(float alpha);

    int ownerId_ = 0;
    engine::TimerId tapHide_ = 0;
    LabelDeclutter::Label anchor_;
    float offset_ = 0.0f;
    float easeFrom_ = 0.0f;
    float easeTarget_ = 0.0f;
    float easeTime_ = 0.0f;
};
