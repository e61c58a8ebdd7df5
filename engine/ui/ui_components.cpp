/*
 * Binds JSON template keys to the members of the UI components. RegisterUiComponents registers
 * each type under its template name and chains Field, EnumField and Reference calls on the builder
 * it gets back. Text and RichText share one field list through TextFields, and members inherited
 * from a base class pass through As. Where a plain member binding is not enough, as for fonts,
 * keys and pad buttons, a lambda parses the JSON and throws FieldError on a value it does not
 * accept.
 */
#include "engine/ui/ui_components.h"

#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_raycaster.h"
#include "engine/ui/gamepad_stick.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/key_button.h"
#include "engine/ui/keyboard_stick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// A base class's member as a member of T, for the builder's deduction.
template <class T, class B, class M>
M T::*As(M B::*member) {
    // The language converts a pointer to a base's member into a pointer to a derived class's
    // member implicitly. Without this step, &Image::color would keep the type of the class that
    // declares color, and a builder for Image could not deduce its own type from it.
    return member;
}

// "font": a file path, or {"file": PATH, "faceIndex": N} for a face inside a collection.
Font ReadFont(const nlohmann::json& j) {
    // The short form always means face 0.
    if (j.is_string())
        return Font{j.get<std::string>(), 0};
    if (j.is_object() && j.contains("file")) {
        // Starts at face 0, so leaving out "faceIndex" gives the same font as the plain string
        // form.
        Font f{FieldReader<std::string>::Read(j.at("file")), 0};
        if (j.contains("faceIndex"))
            f.faceIndex = FieldReader<int>::Read(j.at("faceIndex"));
        // Counting the keys catches misspelt ones. {"file": F, "faceIndex": 2} has the two keys
        // expected, while {"file": F, "index": 2} has two where one is expected and throws instead
        // of silently using face 0.
        if (j.size() != (j.contains("faceIndex") ? 2u : 1u))
            throw FieldError("a font object has only \"file\" and \"faceIndex\"");
        return f;
    }
    // Reached by numbers, arrays, null and objects without "file".
    throw FieldError("expected a font file path or {\"file\": ..., \"faceIndex\": ...}");
}

// T must have all the members named below, its own or inherited. A field added here appears in
// both Text and RichText templates.
template <class T>
void TextFields(ComponentTypeBuilder<T>& b) {
    // ReadFont runs to its end before t.font is assigned, so a malformed font throws and leaves
    // the earlier font in place.
    b.Field("text", As<T>(&T::text))
        .Field("fontSize", As<T>(&T::fontSize))
        .Field("color", As<T>(&T::color))
        .Field("raycastTarget", As<T>(&T::raycastTarget))
        .Field("font", std::function<void(T&, const nlohmann::json&)>(
                           [](T& t, const nlohmann::json& j) { t.font = ReadFont(j); }))
        .EnumField("alignment", As<T>(&T::alignment),
                   {{"UpperLeft", TextAnchor::UpperLeft},
                    {"UpperCenter", TextAnchor::UpperCenter},
                    {"UpperRight", TextAnchor::UpperRight},
                    {"MiddleLeft", TextAnchor::MiddleLeft},
                    {"MiddleCenter", TextAnchor::MiddleCenter},
                    {"MiddleRight", TextAnchor::MiddleRight},
                    {"LowerLeft", TextAnchor::LowerLeft},
                    {"LowerCenter", TextAnchor::LowerCenter},
                    {"LowerRight", TextAnchor::LowerRight}})
        .EnumField("horizontalOverflow", As<T>(&T::horizontalOverflow),
                   {{"Wrap", HorizontalOverflow::Wrap}, {"Overflow", HorizontalOverflow::Overflow}})
        .EnumField(
            "verticalOverflow", As<T>(&T::verticalOverflow),
            {{"Truncate", VerticalOverflow::Truncate}, {"Overflow", VerticalOverflow::Overflow}});
}

}  // namespace

// The quoted names are what templates refer to, so renaming one breaks the templates that use it,
// even if the C++ member keeps its name.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas")
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("sortingOrder", &Canvas::sortingOrder);
    registry.Register<CanvasRaycaster>("CanvasRaycaster");
    registry.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    registry.Register<Image>("Image")
        .Field("color", As<Image>(&Image::color))
        .Field("raycastTarget", As<Image>(&Image::raycastTarget))
        .EnumField("shape", &Image::shape,
                   {{"Rectangle", ImageShape::Rectangle}, {"Ellipse", ImageShape::Ellipse}})
        .EnumField("fillMethod", &Image::fillMethod,
                   {{"None", FillMethod::None},
                    {"Horizontal", FillMethod::Horizontal},
                    {"Vertical", FillMethod::Vertical},
                    {"Radial", FillMethod::Radial}})
        .Field("fillAmount", &Image::fillAmount);
    // The builder is held in a variable because TextFields takes it by non-const reference and
    // chains its fields onto it.
    auto text = registry.Register<Text>("Text");
    TextFields(text);
    auto rich = registry.Register<RichText>("RichText");
    TextFields(rich);
    // targetGraphic is bound with Reference rather than Field because it points at another
    // component instead of holding a value. The same goes for fillRect, textComponent and
    // placeholder below.
    registry.Register<Button>("Button")
        .Field("interactable", As<Button>(&Button::interactable))
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Reference("targetGraphic", &Button::targetGraphic);
    registry.Register<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Reference("fillRect", &Slider::fillRect);
    registry.Register<InputField>("InputField")
        .Field("interactable", As<InputField>(&InputField::interactable))
        .Field("characterLimit", &InputField::characterLimit)
        .Reference("textComponent", &InputField::textComponent)
        .Reference("placeholder", &InputField::placeholder);
    registry.Register<KeyButton>("KeyButton")
        .Field("key",
               std::function<void(KeyButton&, const nlohmann::json&)>(
                   [](KeyButton& b, const nlohmann::json& j) {
                       const auto key = KeyFromName(FieldReader<std::string>::Read(j));
                       // The check comes before the assignment, so an unknown name leaves b.key
                       // unchanged.
                       if (!key)
                           throw FieldError("expected a key name such as \"Space\" or \"E\"");
                       b.key = *key;
                   }))
        .Field("padButton", std::function<void(KeyButton&, const nlohmann::json&)>(
                                [](KeyButton& b, const nlohmann::json& j) {
                                    const std::string name = FieldReader<std::string>::Read(j);
                                    // The match is exact and case-sensitive: "south" is accepted,
                                    // "South" throws.
                                    if (name == "south")
                                        b.padButton = PadButton::South;
                                    else if (name == "east")
                                        b.padButton = PadButton::East;
                                    else
                                        throw FieldError("expected \"south\" or \"east\"");
                                }));
    registry.Register<KeyboardStick>("KeyboardStick")
        .Field("arrowsOnly", &KeyboardStick::arrowsOnly);
    registry.Register<GamepadStick>("GamepadStick");
}

}  // namespace engine
