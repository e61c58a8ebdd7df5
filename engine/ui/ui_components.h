#pragma once

namespace engine {

class ComponentRegistry;

// Canvas, CanvasRaycaster, CanvasGroup, RectTransform, Image, Text, RichText, Button,
// Slider, InputField, KeyButton and KeyboardStick, with their template fields.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
