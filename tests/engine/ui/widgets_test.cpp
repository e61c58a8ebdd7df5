/*
 * Exercises finished widgets the way a running game uses them: input events go in through the
 * script, frames run, and the tests read values, listener calls or the vertices of the last
 * rendered frame. Input fields, sliders and images are put together in code, while the template
 * tests build the same kinds of component from JSON through a registry and a loader. The last
 * tests drive widgets from the keyboard, without a canvas or a pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/asset/builtin_components.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/template_loader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/key_button.h"
#include "engine/ui/keyboard_stick.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

class WidgetsTest : public UiFixture {
protected:
    // Builds a field over (100, 100) to (400, 140) with two child objects: one whose Text shows
    // the value, and a placeholder that is switched on and off as a whole. The listeners record
    // value changes and finished edits separately, so a test can check how often each is called.
    InputField& MakeField(GameObject& canvas) {
        GameObject& o = Widget("Field", canvas, {100, 100}, {300, 40});
        o.AddComponent<Image>();
        auto& field = o.AddComponent<InputField>();
        GameObject& label = Widget("Text", o, {0, 0}, {300, 40});
        field.textComponent = &label.AddComponent<Text>();
        GameObject& hint = Widget("Placeholder", o, {0, 0}, {300, 40});
        hint.AddComponent<Text>().text = "name";
        field.placeholder = &hint;
        field.AddValueChangedListener([this](const std::string& v) { changes.push_back(v); });
        field.AddEndEditListener([this](const std::string& v) { ended.push_back(v); });
        return field;
    }
    std::vector<std::string> changes;
    std::vector<std::string> ended;
};

TEST_F(WidgetsTest, InputFieldTakesTextAfterAPressAndEndsOnReturn) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    InputField& field = MakeField(canvas);
    // Text typed while no field has the focus is lost; it does not turn up after the later tap.
    script.Type("ignored");
    app.RunFrames(1);
    EXPECT_EQ(field.Value(), "");

    script.Tap(0, {150, 120});
    app.RunFrames(2);
    ASSERT_TRUE(field.IsFocused());
    script.Type("Bö");
    app.RunFrames(1);
    script.Type("한");
    app.RunFrames(1);
    // Removes a whole character: the last one is three bytes long in UTF-8, and "Bö" has to remain
    // intact.
    script.PressKey(Key::Backspace);
    app.RunFrames(2);
    EXPECT_EQ(field.Value(), "Bö");
    // One entry per change of the value. Typing two characters at once counts as one change.
    EXPECT_EQ(changes, (std::vector<std::string>{"Bö", "Bö한", "Bö"}));
    EXPECT_FALSE(field.placeholder->ActiveSelf());
    EXPECT_EQ(field.textComponent->text, "Bö");

    // Text still being composed is shown after the value but is not part of it, so neither Value
    // nor the change listener sees it.
    script.Enqueue(InputEvent::Composition("ㅎ"));
    app.RunFrames(1);
    EXPECT_EQ(field.textComponent->text, "Böㅎ");
    EXPECT_EQ(field.Value(), "Bö") << "a composition is not yet the value";

    // Ends the edit while the composition is still open. The unfinished character is discarded,
    // and the end listener gets the value without it.
    script.PressKey(Key::Return);
    app.RunFrames(2);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Bö"}));
    EXPECT_EQ(field.textComponent->text, "Bö");
}

TEST_F(WidgetsTest, InputFieldKeepsToItsLimitAndLosesFocusToAPressElsewhere) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    InputField& field = MakeField(canvas);
    field.characterLimit = 3;
    // The limit counts characters and not bytes: three are kept here, although they take seven
    // bytes. It applies to values set from code as well as to typing.
    field.SetValue("击杀+1");
    EXPECT_EQ(field.Value(), "击杀+");
    script.Tap(0, {150, 120});
    app.RunFrames(2);
    script.Type("x");
    app.RunFrames(1);
    EXPECT_EQ(field.Value(), "击杀+");
    // The result tells whether there is a caret to draw, which is so only while the field has the
    // focus. The rectangle itself is not checked.
    Rect caret;
    EXPECT_TRUE(field.CaretRect(caret));
    // Lies outside the field and over no other widget, so a press on empty space is enough to take
    // the focus away.
    script.Tap(0, {700, 500});
    app.RunFrames(2);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(field.CaretRect(caret));
    field.SetValue("");
    app.RunFrames(1);
    EXPECT_TRUE(field.placeholder->ActiveSelf());
}

TEST_F(WidgetsTest, LockedInputFieldCannotBeFocused) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    InputField& field = MakeField(canvas);
    // The group sits on the canvas and locks the field below it, so the tap that focuses the field
    // in the other tests has no effect.
    canvas.AddComponent<CanvasGroup>().interactable = false;
    script.Tap(0, {150, 120});
    app.RunFrames(2);
    EXPECT_FALSE(field.IsFocused());
}

TEST_F(WidgetsTest, SliderClampsNotifiesChangesAndStretchesItsFill) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& bar = Widget("Bar", canvas, {0, 0}, {400, 20});
    Slider& slider = bar.AddComponent<Slider>();
    // Starts with no size, so the size checked at the end can only come from the slider.
    GameObject& fill = Widget("Fill", bar, {0, 0}, {0, 0});
    slider.fillRect = fill.GetComponent<RectTransform>();
    std::vector<float> seen;
    slider.AddListener([&](float v) { seen.push_back(v); });
    slider.SetValue(0.25f);
    // The same value again must not notify, and 7 is clamped to 1 before listeners see it. Hence
    // two calls for three settings.
    slider.SetValue(0.25f);
    slider.SetValue(7.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f}));
    slider.SetValue(0.5f);
    // Half of the 400-unit bar is 200; the fill takes the full height of 20.
    EXPECT_EQ(fill.GetComponent<RectTransform>()->ScreenRect().size, Vector2(200, 20));
}

TEST_F(WidgetsTest, CanvasesDrawInSortingOrderWithNestedOverridesAndGroupAlpha) {
    // Created before the canvas with the lower order, so creation order would give the wrong
    // result.
    GameObject& late = RootCanvas("Late", 3);
    GameObject& early = RootCanvas("Early", 1);
    Widget("LateImage", late, {0, 0}, {10, 10}).AddComponent<Image>().color = {1, 0, 0, 1};
    GameObject& panel = Widget("Panel", early, {0, 0}, {10, 10});
    panel.AddComponent<Image>().color = {0, 1, 0, 1};
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& nested = Widget("Nested", panel, {0, 0}, {10, 10});
    auto& nestedCanvas = nested.AddComponent<Canvas>();
    // Lifts the nested canvas out of its parent's order: with 5 it draws after "Late" at 3,
    // although it lies inside "Early" at 1. It still inherits the alpha of the group above it.
    nestedCanvas.overrideSorting = true;
    nestedCanvas.sortingOrder = 5;
    Widget("NestedImage", nested, {0, 0}, {10, 10}).AddComponent<Image>().color = {0, 0, 1, 1};
    GameObject& hidden = Widget("Hidden", early, {0, 0}, {10, 10});
    hidden.AddComponent<Image>();
    hidden.SetActive(false);

    app.RunFrames(1);
    const RenderFrame& f = renderer.LastFrame();
    // Three images of six vertices each; the inactive one adds none. Vertices 0, 6 and 12
    // therefore begin the images in drawing order.
    ASSERT_EQ(f.uiVertices.size(), 18u);
    EXPECT_EQ(f.uiVertices[0].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(f.uiVertices[6].color, Color(1, 0, 0, 1));
    EXPECT_EQ(f.uiVertices[12].color, Color(0, 0, 1, 0.5f)) << "alpha of the group above";
}

TEST_F(WidgetsTest, ImageWithAnOverrideSpriteDrawsTheSpriteRegionItCovers) {
    Bitmap pixels;
    pixels.width = 4;
    pixels.height = 2;
    pixels.rgba.assign(4 * 2 * 4, 255);
    auto texture = std::make_shared<const Texture>(pixels);
    GameObject& canvas = RootCanvas("Canvas", 0);
    auto& image = Widget("Icon", canvas, {100, 50}, {40, 20}).AddComponent<Image>();
    image.color = {1, 0.5f, 1, 1};
    image.fillMethod = FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    // The right half of the texture; the fill shows its left half, the texture's third quarter.
    image.overrideSprite = Sprite::Create(texture, {2, 0, 2, 2}, {0.5f, 0.5f});
    ASSERT_NE(image.overrideSprite, nullptr);
    // Has no texture, so it cannot share a batch with the sprite.
    Widget("Plain", canvas, {0, 0}, {10, 10}).AddComponent<Image>();

    app.RunFrames(1);
    const RenderFrame& f = renderer.LastFrame();
    ASSERT_EQ(f.uiBatches.size(), 2u);
    EXPECT_EQ(f.uiBatches[0].texture, texture->Pixels());
    EXPECT_EQ(f.uiBatches[1].texture, nullptr);
    ASSERT_EQ(f.uiBatches[0].vertexCount, 6);
    for (int i = 0; i < 6; ++i) {
        const auto& v = f.uiVertices[i];
        SCOPED_TRACE(i);
        // The filled quad spans x 100 to 120 and y 50 to 70, so comparing with 110 and 60 tells
        // its edges apart. v runs against y: the upper edge has v = 0.
        EXPECT_EQ(v.uv.x, v.position.x < 110.0f ? 0.5f : 0.75f);
        EXPECT_EQ(v.uv.y, v.position.y > 60.0f ? 0.0f : 1.0f);
        EXPECT_EQ(v.color, Color(1, 0.5f, 1, 1));
    }
}

TEST_F(WidgetsTest, WidgetsLoadFromATemplate) {
    ComponentRegistry registry;
    RegisterBuiltinComponents(registry);
    // Types must be registered before parsing, since the loader finds them by name.
    RegisterUiComponents(registry);
    TemplateLoader loader(registry, scene.Layers());
    auto result = loader.Parse(R"({
      "name": "UIDemo",
      "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 7}},
                     {"type": "CanvasRaycaster"}],
      "children": [
        {"name": "Ok", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "pivot": [0, 0], "sizeDelta": [100, 40]}},
          {"type": "Image", "fields": {"color": [0.2, 0.4, 0.8], "shape": "Ellipse"}},
          {"type": "Button", "fields": {"targetGraphic": "Ok"}}],
         "children": [{"name": "Label", "components": [
           {"type": "RectTransform"},
           {"type": "Text", "fields": {"text": "确定", "font": {"file": "a.ttc", "faceIndex": 2},
             "alignment": "MiddleCenter", "horizontalOverflow": "Overflow"}}]}]}
      ]})",
                               "UIDemo.morv");
    ASSERT_TRUE(result) << result.error;
    GameObject& root = result.value->Instantiate(scene);
    Button* ok = root.GetTransform().Find("Ok")->GetGameObject().GetComponent<Button>();
    ASSERT_NE(ok, nullptr);
    // The template names its target "Ok", which is the button's own object; the reference resolves
    // to the Image there.
    EXPECT_EQ(ok->targetGraphic.Get(), ok->GetComponent<Image>());
    Text* label = root.GetTransform().Find("Ok/Label")->GetGameObject().GetComponent<Text>();
    EXPECT_EQ(label->font, (Font{"a.ttc", 2}));
    int clicks = 0;
    ok->AddListener([&] { ++clicks; });
    // Inside the 100 x 40 button at the lower-left corner of the screen. This shows that a loaded
    // button works like one built in code.
    script.Tap(0, {20, 20});
    app.RunFrames(3);
    EXPECT_EQ(clicks, 1);

    // A number where a font object is expected makes the parse fail, and the message has to name
    // the field.
    auto bad = loader.Parse(
        R"({"name": "X", "components": [{"type": "Text", "fields": {"font": 3}}]})", "X.morv");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("font"), std::string::npos) << bad.error;
}

}  // namespace

namespace {

using namespace engine;

class KeyboardPlayTest : public UiFixture {};

TEST_F(KeyboardPlayTest, ArrowsAndWasdSteerLikeTheStickAndStopOnRelease) {
    GameObject& o = scene.CreateGameObject("Keys");
    auto& stick = o.AddComponent<KeyboardStick>();
    struct Call {
        Vector2 dir;
        bool stop;
    };
    std::vector<Call> calls;
    // The callback runs when the direction changes, not once per frame: eight frames with four key
    // changes give four calls.
    stick.SetCallback([&](const Vector2& d, bool stop) { calls.push_back({d, stop}); });
    // The second argument delays an event by frames. Two frames apart, the key changes are seen
    // one at a time.
    script.Enqueue(InputEvent::KeyDown(Key::D), 0);
    script.Enqueue(InputEvent::KeyDown(Key::Up), 2);
    script.Enqueue(InputEvent::KeyUp(Key::D), 4);
    script.Enqueue(InputEvent::KeyUp(Key::Up), 6);
    app.RunFrames(8);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].dir, Vector2(1, 0));
    // Right and up together would be (1, 1), with a length of 1.41. Scaling to length 1 gives
    // about 0.707 on both axes, so diagonals are no faster.
    EXPECT_NEAR(calls[1].dir.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(calls[1].dir.y, std::sqrt(0.5f), 1e-6f);
    // Releasing one of two held keys is a change of direction and not a stop.
    EXPECT_EQ(calls[2].dir, Vector2(0, 1));
    EXPECT_TRUE(calls[3].stop);
    EXPECT_EQ(calls[3].dir, Vector2(0, 1)) << "the stop carries the last direction";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(calls[i].stop);

    script.Enqueue(InputEvent::KeyDown(Key::A), 0);
    app.RunFrames(1);
    // Switching the object off with a key still held sends the stop at once, without another
    // frame. Otherwise whatever is being steered would keep moving.
    o.SetActive(false);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_TRUE(calls[5].stop);
}

TEST_F(KeyboardPlayTest, AKeyPressesItsButtonOnlyWhenItIsInteractable) {
    ComponentRegistry registry;
    RegisterUiComponents(registry);
    TemplateLoader loader(registry, scene.Layers());
    auto t = loader.Parse(R"({"name": "Bomb", "components": [{"type": "Button"},
        {"type": "KeyButton", "fields": {"key": "space"}}]})",
                          "Bomb.morv");
    ASSERT_TRUE(t) << t.error;
    GameObject& o = t.value->Instantiate(scene);
    int presses = 0;
    o.GetComponent<Button>()->AddListener([&] { ++presses; });
    script.PressKey(Key::Space);
    app.RunFrames(2);
    // The key obeys the same lock as the pointer, so the second press leaves the count at 1.
    o.GetComponent<Button>()->interactable = false;
    script.PressKey(Key::Space);
    app.RunFrames(2);
    EXPECT_EQ(presses, 1);
    // An unknown key name is refused when the template is parsed, before any object exists.
    EXPECT_FALSE(loader.Parse(R"({"name": "X", "components": [{"type": "KeyButton",
        "fields": {"key": "Hyper"}}]})",
                              "X.morv"));
}

}  // namespace
