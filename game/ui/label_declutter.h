#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/ui/rect.h"

// Keeps the pawns' name labels readable. The own label stays where it is, on top. The others,
// nearest to the camera first, move up by their height (at most MaxMoves times) while they
// overlap a label already placed by more than a quarter of their height; one that still
// overlaps goes back to its place, behind the placed ones, at half alpha.
class LabelDeclutter {
public:
    static constexpr int MaxMoves = 3;
    static constexpr float OverlapShare = 0.25f;
    static constexpr float BehindAlpha = 0.5f;

    struct Label {
        engine::Rect rect;   // at the pawn's anchor, screen pixels
        float depth = 0.0f;  // distance from the camera
        bool own = false;
    };
    struct Placement {
        float offset = 0.0f;  // pixels upwards
        bool behind = false;
        int drawOrder = 0;  // higher is drawn later, on top
    };

    // One placement per label, in the labels' order. Reuses its buffers between calls.
    void Place(std::span<const Label> labels, std::vector<Placement>& out);

    // The share of each label's rect that no label drawn over it hides, sampled on a grid.
    static std::vector<float> VisibleShares(std::span<const Label> labels,
                                            std::span<const Placement> placements);

private:
    bool Collides(const engine::Rect& rect) const;

    std::vector<std::size_t> order_;
    std::vector<engine::Rect> placed_;
};
