#pragma once

// How far a pawn may travel: a distance budget that refills at the pawn's speed, so that
// updates bunched by network jitter pass while sustained over-speed does not. The budget
// grows with elapsed time only; how many moves spend it makes no difference.
class MoveLimit {
public:
    // Slack on top of the speed, for clock and rounding differences between the two sides.
    static constexpr float kSpeedTolerance = 1.25f;
    // The most travel that can be saved up, in seconds of movement at full speed.
    static constexpr float kMaxBurstSeconds = 1.0f;
    // Distance on top of the saved-up travel, for the rounding of positions; once spent it
    // comes back with time like the rest, never with the next message.
    static constexpr float kSlack = 0.05f;

    // Starts with a full budget.
    explicit MoveLimit(float speed = 0) { Reset(speed); }

    void Reset(float speed) { budget_ = Capacity(speed); }

    // Adds the travel earned over seconds at speed.
    void Refill(float seconds, float speed) {
        if (seconds > 0) {
            budget_ += seconds * speed * kSpeedTolerance;
        }
        const float capacity = Capacity(speed);
        if (budget_ > capacity) {
            budget_ = capacity;
        }
    }

    // Spends distance when the budget covers it; false leaves the budget as it was.
    bool TrySpend(float distance) {
        if (!(distance >= 0) || distance > budget_) {
            return false;
        }
        budget_ -= distance;
        return true;
    }

    float Budget() const { return budget_; }

    // Whether a reported velocity (ground components) fits the speed.
    static bool AllowsVelocity(float vx, float vz, float speed) {
        const float limit = speed * kSpeedTolerance + kSlack;
        return vx * vx + vz * vz <= limit * limit;
    }

private:
    static float Capacity(float speed) {
        return speed * kSpeedTolerance * kMaxBurstSeconds + kSlack;
    }

    float budget_ = 0;
};
