/*
 * Checks what the common form base does to its object tree. OnInit comes first: it records the
 * canvas order as the original depth, adds the components that are absent, stretches the
 * rectangle, translates dotted texts and applies the main font. OnDepthChanged relies on that
 * record to place the form's canvas, and moves nested canvases along with it.
 */
#include "game/ui/ui_form_base.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "tests/game/services/game_host.h"

namespace {

// Adds nothing of its own, so the tests see the behaviour of the base alone.
class PlainForm final : public engine::Cloneable<PlainForm, UIFormBase> {};

class UIFormBaseTest : public ::testing::Test {
protected:
    UIFormBaseTest() {
        host_.StartServices();
        root_ = &host_.Scene().CreateGameObject("Form");
        root_->AddComponent<engine::RectTransform>();
        root_->AddComponent<engine::Canvas>().sortingOrder = 5;
        nested_ = &host_.Scene().CreateGameObject("Nested", &root_->GetTransform());
        nested_->AddComponent<engine::RectTransform>();
        nested_->AddComponent<engine::Canvas>().sortingOrder = 7;
        // The nested canvas sits 2 above the root and is inactive, so the depth test also proves
        // that hidden children are moved.
        nested_->SetActive(false);
        form_ = &root_->AddComponent<PlainForm>();
    }

    // Texts added here must exist before OnInit, which is when the tests expect them to be
    // translated.
    engine::Text& AddText(const char* name, const char* text, bool active = true) {
        engine::GameObject& object = host_.Scene().CreateGameObject(name, &root_->GetTransform());
        object.SetActive(active);
        engine::Text& t = object.AddComponent<engine::Text>();
        t.text = text;
        return t;
    }

    GameHost host_;
    engine::GameObject* root_ = nullptr;
    engine::GameObject* nested_ = nullptr;
    PlainForm* form_ = nullptr;
};

TEST_F(UIFormBaseTest, DepthFollowsGroupAndPlaceAndKeepsNestedOffsets) {
    form_->OnInit({});
    EXPECT_EQ(form_->OriginalDepth(), 5);
    EXPECT_TRUE(root_->GetComponent<engine::Canvas>()->overrideSorting);

    form_->OnDepthChanged(10, 2);
    // The depth is group * 10000 + place * 100 + original order: 100000 + 200 + 5. The nested
    // canvas keeps its distance of 2 and so gets 100207.
    EXPECT_EQ(form_->Depth(), 100205);
    EXPECT_EQ(nested_->GetComponent<engine::Canvas>()->sortingOrder, 100207);

    // Going back to place 0 shows that the depth is worked out afresh: adding to the earlier value
    // would not return to 100005.
    form_->OnDepthChanged(10, 0);
    EXPECT_EQ(form_->Depth(), 100005);
    EXPECT_EQ(nested_->GetComponent<engine::Canvas>()->sortingOrder, 100007);

    form_->OnDepthChanged(9, 1);
    EXPECT_EQ(form_->Depth(), 90105);
    EXPECT_EQ(nested_->GetComponent<engine::Canvas>()->sortingOrder, 90107);
}

TEST_F(UIFormBaseTest, InitAddsWhatTheLayoutLacksAndStretches) {
    // This object has no rectangle, canvas or canvas group, so OnInit has to supply them.
    engine::GameObject& bare = host_.Scene().CreateGameObject("Bare");
    PlainForm& form = bare.AddComponent<PlainForm>();
    form.OnInit({});
    ASSERT_NE(bare.GetComponent<engine::Canvas>(), nullptr);
    EXPECT_NE(bare.GetComponent<engine::CanvasGroup>(), nullptr);
    const engine::RectTransform* rect = bare.GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors at opposite corners with a zero sizeDelta make the form fill its parent.
    EXPECT_EQ(rect->anchorMin, engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(rect->anchorMax, engine::Vector2(1.0f, 1.0f));
    EXPECT_EQ(rect->sizeDelta, engine::Vector2(0.0f, 0.0f));
    // The canvas was created by OnInit, so its order is the default 0.
    EXPECT_EQ(form.OriginalDepth(), 0);
}

TEST_F(UIFormBaseTest, TranslatesDottedTextsAndSetsTheMainFontOnPlainTextsOnly) {
    GameEntry::Localization().AddRawString("UIMsgBox.Ok", "OK");
    const engine::Font font{"/fonts/main.ttc", 2};
    // The font is static, shared by the forms, and has to be set before OnInit for the texts to
    // receive it.
    UIFormBase::SetMainFont(font);
    UIFormBase::SetMainFont({});  // an empty font is ignored
    engine::Text& key = AddText("Key", "UIMsgBox.Ok");
    engine::Text& plain = AddText("Plain", "Start");
    // An inactive object is translated too, so its text is right when it is shown later.
    engine::Text& hidden = AddText("Hidden", "UIMsgBox.Ok", false);
    engine::Text& missing = AddText("Missing", "No.Such.Key");
    engine::GameObject& richObject = host_.Scene().CreateGameObject("Rich", &root_->GetTransform());
    engine::RichText& rich = richObject.AddComponent<engine::RichText>();
    rich.text = "UIMsgBox.Ok";

    form_->OnInit({});

    EXPECT_EQ(key.text, "OK");
    EXPECT_EQ(plain.text, "Start");
    EXPECT_EQ(hidden.text, "OK");
    // A key without an entry stays visible behind a marker instead of leaving the text blank.
    EXPECT_EQ(missing.text, "<NoKey>No.Such.Key");
    EXPECT_EQ(rich.text, "OK");
    for (const engine::Text* text : {&key, &plain, &hidden, &missing}) {
        EXPECT_EQ(text->font, font);
    }
    // Rich text is translated like the others but keeps its own font, which is empty here.
    EXPECT_TRUE(rich.font.Empty());
}

}  // namespace
