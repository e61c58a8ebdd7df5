/*
 * Polls the key and the optional pad button once per update and forwards a press to the Button on
 * the same object, doing nothing when there is none.
 */
#include "engine/ui/key_button.h"

#include "engine/core/application.h"
#include "engine/input/input_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"

namespace engine {

void KeyButton::Update() {
    const auto* input = App().services().Get<InputSystem>();
    if (!input)
        return;
    if (!input->GetKeyDown(key) && !(padButton && input->GetPadButtonDown(*padButton)))
        return;
    if (Button* button = GetComponent<Button>())
        button->Press();
}

}  // namespace engine
