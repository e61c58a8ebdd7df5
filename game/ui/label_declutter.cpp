/*
 * Stacks overlapping labels apart and gives each a draw order, then can measure how much of each
 * stays visible. Place handles labels one at a time by priority, testing each against those
 * already settled, so an earlier label never moves for a later one. A label that finds no free
 * spot returns to its original position and is drawn behind. VisibleShares takes the same labels
 * with the resulting placements, matched by index.
 */
#include "game/ui/label_declutter.h"

#include <algorithm>

namespace {

// Works on its own copy, so the caller's rectangle stays unshifted.
engine::Rect Moved(engine::Rect rect, float offset) {
    rect.min.y += offset;
    return rect;
}

bool Covers(const engine::Rect& rect, const engine::Vector2& p) {
    return p.x > rect.min.x && p.y > rect.min.y && p.x < rect.Max().x && p.y < rect.Max().y;
}

}  // namespace

// Sideways, any overlap counts; vertically it must exceed a share of the tested label's own
// height, whatever the other's height. Rectangles that are apart give a negative width or height
// and do not collide.
bool LabelDeclutter::Collides(const engine::Rect& rect) const {
    const float limit = rect.size.y * OverlapShare;
    for (const engine::Rect& other : placed_) {
        const float width =
            std::min(rect.Max().x, other.Max().x) - std::max(rect.min.x, other.min.x);
        const float height =
            std::min(rect.Max().y, other.Max().y) - std::max(rect.min.y, other.min.y);
        if (width > 0.0f && height > limit) {
            return true;
        }
    }
    return false;
}

void LabelDeclutter::Place(std::span<const Label> labels, std::vector<Placement>& out) {
    // Results are stored at the label's input index, while order_ carries the priority order.
    out.assign(labels.size(), Placement{});
    order_.resize(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        order_[i] = i;
    }
    // The own label first, then nearest first; ties by index keep the result stable.
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        if (labels[a].own != labels[b].own) {
            return labels[a].own;
        }
        if (labels[a].depth != labels[b].depth) {
            return labels[a].depth < labels[b].depth;
        }
        return a < b;
    });
    placed_.clear();
    const int count = static_cast<int>(labels.size());
    int behind = 0;
    for (int rank = 0; rank < count; ++rank) {
        const std::size_t i = order_[static_cast<std::size_t>(rank)];
        const Label& label = labels[i];
        Placement& placement = out[i];
        // Tries the original spot, then shifts of one to MaxMoves label heights: 0, 20, 40 and so
        // on for a height of 20. The own label is never tested and so never moves.
        for (int moves = 0; !label.own && Collides(Moved(label.rect, placement.offset));) {
            if (moves == MaxMoves) {
                placement.offset = 0.0f;
                placement.behind = true;
                break;
            }
            ++moves;
            placement.offset = label.rect.size.y * static_cast<float>(moves);
        }
        if (placement.behind) {
            // Under every placed label, the nearer behind ones over the farther.
            placement.drawOrder = -++behind;
            // Labels behind are not added to placed_, so they do not push later labels away.
            continue;
        }
        // Placed labels get orders of at least 1 and those behind get negative ones. Four labels
        // without an own one, the last two behind, get 4, 3, -1 and -2.
        placement.drawOrder = label.own ? count : count - rank;
        placed_.push_back(Moved(label.rect, placement.offset));
    }
}

// Estimates by sampling 12 x 4 = 48 points per label; 12 hidden points give 0.75. There must be a
// placement for each label.
std::vector<float> LabelDeclutter::VisibleShares(std::span<const Label> labels,
                                                 std::span<const Placement> placements) {
    constexpr int kColumns = 12;
    constexpr int kRows = 4;
    std::vector<float> shares(labels.size(), 0.0f);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const engine::Rect rect = Moved(labels[i].rect, placements[i].offset);
        int seen = 0;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // The half step samples cell centres: a label 120 wide is tested at 5, 15, up to
                // 115 from its left edge.
                const engine::Vector2 p{rect.min.x + rect.size.x * (c + 0.5f) / kColumns,
                                        rect.min.y + rect.size.y * (r + 0.5f) / kRows};
                bool hidden = false;
                for (std::size_t j = 0; j < labels.size() && !hidden; ++j) {
                    // Only a strictly higher draw order hides a point, so labels of equal order do
                    // not cover each other.
                    hidden = j != i && placements[j].drawOrder > placements[i].drawOrder &&
                             Covers(Moved(labels[j].rect, placements[j].offset), p);
                }
                seen += hidden ? 0 : 1;
            }
        }
        shares[i] = static_cast<float>(seen) / (kColumns * kRows);
    }
    return shares;
}
