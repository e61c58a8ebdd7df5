#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/ui/font.h"

// Drives the showroom loaded from Demo/Demo.vexal: lays out the block grid, sets pawns
// walking, fills the progress bar, and answers the button with a sound and a cooldown.
class Showroom final : public engine::Cloneable<Showroom> {
public:
    engine::Font font;
    std::string clickSound;

    void Start() override;
    void Update() override;

private:
    int clicks_ = 0;
    float cooldown_ = 0.0f;
};
