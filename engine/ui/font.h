#pragma once

#include <string>

namespace engine {

// A font face to open: a file and the face inside a collection (.ttc). Empty: no font set.
struct Font {
    std::string file;
    int faceIndex = 0;

    bool Empty() const { return file.empty(); }
    bool operator==(const Font&) const = default;
};

}  // namespace engine
