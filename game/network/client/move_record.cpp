/*
 * Turns a MoveRecord into a line of thirteen space-separated fields and back. Parse reads the
 * fields in the order Format writes them, so the two must change together. Arrival is rounded to
 * microseconds, while the floats are printed with as many digits as they need to read back
 * unchanged.
 */
#include "game/network/client/move_record.h"

#include <cmath>
#include <sstream>

#include <fmt/format.h>

std::string MoveRecord::Format() const {
    const ptm::MoveUpdate& u = update;
    return fmt::format("{:.6f} {} {} {} {} {} {} {} {} {} {} {} {}", arrival, u.entityid(),
                       u.pos().x(), u.pos().y(), u.pos().z(), u.rota().x(), u.rota().y(),
                       u.rota().z(), u.velocity().x(), u.velocity().y(), u.velocity().z(),
                       u.stoped() ? 1 : 0, u.timestamp());
}

std::optional<MoveRecord> MoveRecord::Parse(std::string_view line) {
    std::istringstream in{std::string(line)};
    MoveRecord record;
    unsigned long long entity = 0;
    float v[9] = {};
    int stoped = 0;
    float timestamp = 0.0f;
    in >> record.arrival >> entity;
    for (float& f : v) {
        in >> f;
    }
    in >> stoped >> timestamp;
    std::string rest;
    // A failed read makes the later ones fail too, so one test covers them all. Reading rest must
    // then find nothing: a fourteenth field rejects the line, as does a stoped of 2.
    if (in.fail() || (in >> rest) || !std::isfinite(record.arrival) ||
        (stoped != 0 && stoped != 1)) {
        return std::nullopt;
    }
    ptm::MoveUpdate& u = record.update;
    u.set_entityid(entity);
    u.mutable_pos()->set_x(v[0]);
    u.mutable_pos()->set_y(v[1]);
    u.mutable_pos()->set_z(v[2]);
    u.mutable_rota()->set_x(v[3]);
    u.mutable_rota()->set_y(v[4]);
    u.mutable_rota()->set_z(v[5]);
    u.mutable_velocity()->set_x(v[6]);
    u.mutable_velocity()->set_y(v[7]);
    u.mutable_velocity()->set_z(v[8]);
    u.set_stoped(stoped == 1);
    u.set_timestamp(timestamp);
    return record;
}
