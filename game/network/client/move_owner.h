#pragma once

// What movement needs of the pawn it moves; the pawn entity implements it.
class MoveOwner {
public:
    virtual ~MoveOwner() = default;
    // Property.Speed: world units per second at full stick.
    virtual float Speed() const = 0;
    virtual bool IsLive() const = 0;
    virtual bool CanMove() const = 0;
    // ptm.EPawnStatus: 0 normal, 1 frozen, 2 dead.
    virtual int State() const = 0;
};
