/*
 * Checks the labels that float above pawns: where they sit, what they say and when they go. The
 * fixture opens the label form and shows pawns through the entity manager, then looks labels up by
 * the id of their owner. Renames and gains reach a label either directly or through the pawn's own
 * notice, which must cope with the label having gone. Frames are stepped after showing, moving or
 * closing, because the results are read from the scene afterwards.
 */
#include "game/ui/ui_pawn_top.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "framework/entity/entity.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_group_helper.h"
#include "tests/game/services/game_host.h"

namespace {

// The label form opened from its layout over a headless game with the game camera, and
// pawns shown through the entity manager from the role asset.
class UIPawnTopTest : public testing::Test {
protected:
    UIPawnTopTest() {
        // The services come first, since the GameEntry calls below go through them. The group
        // helper factory is likewise set before the group "Main" is added, and the form opens
        // last, once its group and the tagged camera exist.
        host.StartServices();
        GameEntry::Layers()->Add("RoleLayer");
        host.Framework().UI().SetGroupHelperFactory([this](const std::string& group, int) {
            return std::make_unique<UIGroupHelper>(host.Scene(), group);
        });
        host.Framework().UI().AddUIGroup("Main", 10);
        GameEntry::Entity().AddEntityGroup(Constant::EntityGroup::Pawn, 60.0f, 60, 60.0f, 1);
        engine::GameObject& eye = host.Scene().CreateGameObject("GameCamera");
        eye.SetTag(Constant::Tag::GameCamera);
        eye.GetTransform().SetPosition({5.0f, 15.0f, -4.5f});
        eye.GetTransform().SetEulerAngles({58.0f, 0.0f, 0.0f});
        camera = &eye.AddComponent<engine::Camera>();
        GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIPawnTop"), "Main");
        host.Frames(3);
        form = host.Scene().FindObjectOfType<UIPawnTop>();
    }

    // Shows a pawn of the given name and returns its logic after a few frames, by which time its
    // label should exist too. The result is null if the entity is not there or its logic is of
    // another type, so callers assert on it before use.
    PawnEntity* Show(int id, const std::string& name, engine::Vector3 at) {
        PawnEntity::PawnInitParam param(at);
        param.Property->Name = name;
        GameEntry::Entity().ShowEntity<PawnEntity>(id, AssetUtility::GetEntityAsset("Role"),
                                                   Constant::EntityGroup::Pawn, param);
        host.Frames(4);
        framework::Entity* entity = GameEntry::Entity().GetEntity(id);
        return entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
    }
    // Finds a label by owner id and not by pawn object, because a pooled object may serve several
    // ids in turn. Entries whose label has been destroyed read as null and are skipped.
    UIPawnTopItem* LabelOf(int id) const {
        for (const auto& item : form->Items()) {
            if (item.Get() != nullptr && item->OwnerId() == id) {
                return item.Get();
            }
        }
        return nullptr;
    }
    engine::Vector2 Screen() { return host.Window().Size(); }

    GameHost host;
    engine::Camera* camera = nullptr;
    UIPawnTop* form = nullptr;
};

TEST_F(UIPawnTopTest, ALabelNamedItemAndIdSitsHalfAUnitAboveItsPawnAndFollowsIt) {
    ASSERT_NE(form, nullptr);
    PawnEntity* pawn = Show(7, "Ada", {5.0f, 0.0f, 5.0f});
    ASSERT_NE(pawn, nullptr);
    UIPawnTopItem* label = LabelOf(7);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetGameObject().Name(), "Item-7");
    EXPECT_EQ(label->pawnName->text, "Ada");
    EXPECT_NE(label->pawnName.Get(),
              form->itemTemplate->GetComponent<UIPawnTopItem>()->pawnName.Get())
        << "a clone's own text";

    // The second position shows that the label follows a move, not just that it was placed well
    // once.
    for (const engine::Vector3 at : {engine::Vector3{5, 0, 5}, engine::Vector3{7, 0, 3}}) {
        pawn->GetTransform().SetPosition(at);
        host.Frames(2);
        const engine::Vector3 expected =
            camera->WorldToScreenPoint({at.x, at.y + 0.5f, at.z}, Screen());
        const engine::Rect& rect = label->Anchor().rect;
        // The rect is turned into its pivot point, which is what has to lie on the projected
        // position. A rect from 100,200 of size 80,20 with pivot 0.5,0 gives 140,200.
        const engine::Vector2 pivot =
            rect.min +
            label->GetGameObject().GetComponent<engine::RectTransform>()->pivot * rect.size;
        EXPECT_NEAR(pivot.x, expected.x, 0.01f);
        EXPECT_NEAR(pivot.y, expected.y, 0.01f);
    }
}

TEST_F(UIPawnTopTest, ASecondGainReplacesTheFirstAndShowsForAFullSpanFromItsOwnStart) {
    ASSERT_NE(form, nullptr);
    ASSERT_NE(Show(3, "Ada", {5.0f, 0.0f, 5.0f}), nullptr);
    UIPawnTopItem* label = LabelOf(3);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->TapText(), "");
    label->ShowTap(UIPawnTopItem::ETap::Speed);
    EXPECT_EQ(label->TapText(), "速度+1");
    // One second into the first gain, whose text would end about half a second from here if its
    // timer were left running.
    host.Frames(60);
    label->ShowTap(UIPawnTopItem::ETap::Power);
    EXPECT_EQ(label->TapText(), "威力+1");
    EXPECT_EQ(label->tapLab->color, engine::Color(1, 0, 0, 1));
    // 84 frames after the second gain are 144 after the first, well past the first one's span.
    // Text that is still there proves that the old timer did not clear it.
    host.Frames(84);
    EXPECT_EQ(label->TapText(), "威力+1") << "1.4 s after the second gain";
    // 96 frames, or 1.6 s, after the second gain, so the span ends between 1.4 and 1.6 s.
    host.Frames(12);
    EXPECT_EQ(label->TapText(), "");
}

TEST_F(UIPawnTopTest, APawnRenamesItsLabelAndShowsItsGainsThroughItsNoticeUntilTheLabelIsGone) {
    ASSERT_NE(form, nullptr);
    PawnEntity* pawn = Show(5, "nil", {5.0f, 0.0f, 5.0f});
    ASSERT_NE(pawn, nullptr);
    UIPawnTopItem* label = LabelOf(5);
    ASSERT_NE(label, nullptr);
    pawn->OnPropertyChange("Name", PropertyValue(std::string("Ada")), std::nullopt);
    EXPECT_EQ(label->pawnName->text, "Ada");
    pawn->TopPanel().ShowTap(PawnNotice::Kill);
    EXPECT_EQ(label->TapText(), "击杀+1");

    GameEntry::UI().CloseUIForm(form->GetUIForm()->SerialId());
    host.Frames(2);
    EXPECT_TRUE(form->Items().empty());
    // The pawn outlives its label: the notice must not reach the destroyed one.
    pawn->OnPropertyChange("Name", PropertyValue(std::string("Grace")), std::nullopt);
    // Nothing is expected of these two calls but that they return.
    pawn->TopPanel().ShowTap(PawnNotice::Speed);
}

TEST_F(UIPawnTopTest, ALabelGoesWithItsShowEvenWhenThePooledPawnComesBackForAnother) {
    ASSERT_NE(form, nullptr);
    PawnEntity* first = Show(11, "Bot1", {5.0f, 0.0f, 5.0f});
    ASSERT_NE(first, nullptr);
    // Hidden without a frame in between, so the next Show may get the same object back from the
    // pool while the old label is still to be removed.
    GameEntry::Entity().HideEntity(11);
    PawnEntity* second = Show(12, "Bot2", {5.0f, 0.0f, 5.0f});
    ASSERT_NE(second, nullptr);
    host.Frames(2);
    EXPECT_EQ(LabelOf(11), nullptr) << "the hidden pawn's label is gone";
    ASSERT_NE(LabelOf(12), nullptr);
    EXPECT_EQ(LabelOf(12)->pawnName->text, "Bot2");
    EXPECT_EQ(form->Items().size(), 1u) << "one label per shown pawn, whichever object it got";
}

}  // namespace
