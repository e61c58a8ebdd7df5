/*
 * Keeps a fixed table of names in which the index is the layer number and an empty string marks an
 * unnamed layer. Both ways of naming a layer look the name up first, so a name belongs to one
 * layer at most and the reverse lookup has a single answer.
 */
#include "engine/scene/layer_names.h"

namespace engine {

LayerNames::LayerNames() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

bool LayerNames::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kCount || name.empty())
        return false;
    int existing = NameToLayer(name);
    // Giving a layer the name it already has succeeds and changes nothing.
    if (existing >= 0 && existing != layer)
        return false;
    names_[layer] = std::move(name);
    return true;
}

int LayerNames::Add(std::string name) {
    if (name.empty())
        return -1;
    int existing = NameToLayer(name);
    if (existing >= 0)
        return existing;
    // Unnamed layers below 8, such as 3, are passed over here; Define can still name them.
    for (int i = 8; i < kCount; ++i) {
        if (names_[i].empty()) {
            names_[i] = std::move(name);
            return i;
        }
    }
    return -1;
}

int LayerNames::NameToLayer(std::string_view name) const {
    if (name.empty())
        return -1;
    for (int i = 0; i < kCount; ++i) {
        if (names_[i] == name)
            return i;
    }
    return -1;
}

std::string_view LayerNames::LayerToName(int layer) const {
    if (layer < 0 || layer >= kCount)
        return {};
    return names_[layer];
}

}  // namespace engine
