#include "server/aoi_record.h"

namespace AoiRecord {

namespace {
std::string Record(char flag, const ptm::EnterAOI& entity) {
    std::string out(1, flag);
    entity.AppendToString(&out);
    return out;
}
}  // namespace

std::string Enter(const ptm::EnterAOI& entity) {
    return Record(1, entity);
}

std::string Leave(std::uint64_t entityId) {
    ptm::EnterAOI entity;
    entity.set_entityid(entityId);
    return Record(0, entity);
}

}  // namespace AoiRecord
