#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

// The 32 object layers and their names. Layers 0, 1, 2, 4 and 5 carry the usual built-in
// names; the game names its own (for example "RoleLayer") at start-up.
class LayerNames {
public:
    static constexpr int kCount = 32;

    LayerNames();
    // Names `layer`; false (and nothing changes) for an index out of range or a name that
    // another layer already has.
    bool Define(int layer, std::string name);
    // The first unnamed layer from 8 up, or -1 when all are taken; an existing name returns
    // its layer.
    int Add(std::string name);
    // -1 for an unknown name.
    int NameToLayer(std::string_view name) const;
    // Empty for an unnamed or out-of-range layer.
    std::string_view LayerToName(int layer) const;

private:
    std::array<std::string, kCount> names_;
};

}  // namespace engine
