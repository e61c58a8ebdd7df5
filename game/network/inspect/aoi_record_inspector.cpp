/*
 * Turns one flag byte plus an encoded EnterAOI into a single JSON line. The message goes through
 * protobuf's JSON printer, its bytes fields are rewritten as hex, and a property blob whose entity
 * type has a record is decoded as well. Nothing reaches out until the whole line is built, so a
 * false return leaves only a line on err.
 */
#include "game/network/inspect/aoi_record_inspector.h"

#include <google/protobuf/util/json_util.h>

#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/network/inspect/property_stream_inspector.h"
#include "game/network/wire_inspector.h"
#include "game/world/properties/entity_records.h"
#include "ptm/game.pb.h"

namespace {

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool AOIRecordInspector::Inspect(std::span<const std::uint8_t> value, std::ostream& out,
                                 std::ostream& err) {
    if (value.empty()) {
        err << "aoi: the record is empty: it has no flag byte\n";
        return false;
    }
    const int flag = value[0];
    ptm::EnterAOI message;
    const std::span<const std::uint8_t> rest = value.subspan(1);
    if (!message.ParseFromArray(rest.data(), static_cast<int>(rest.size()))) {
        err << fmt::format("aoi: the {} bytes after the flag do not decode as ptm.EnterAOI\n",
                           rest.size());
        return false;
    }

    google::protobuf::util::JsonPrintOptions options;
    // The assignments to State and Properties below replace entries by key, so the printed keys
    // have to be the schema's own names.
    options.preserve_proto_field_names = true;
    std::string text;
    const google::protobuf::util::Status status =
        google::protobuf::util::MessageToJsonString(message, &text, options);
    if (!status.ok()) {
        err << fmt::format("aoi: ptm.EnterAOI has no JSON form: {}\n",
                           std::string_view(status.message().data(), status.message().size()));
        return false;
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
    // Fields at their default are not in the JSON mapping; neither are they here.
    if (!message.state().empty()) {
        // The JSON mapping writes bytes fields as base64; this overwrites that text.
        json["State"] = WireInspector::ToHex(AsBytes(message.state()));
    }
    if (!message.properties().empty()) {
        json["Properties"] = WireInspector::ToHex(AsBytes(message.properties()));
    }
    const std::string_view record = EntityRecords::RecordOf(message.entitytype());
    if (!record.empty()) {
        PropertyStreamInspector::Decoded decoded = PropertyStreamInspector::Decode(
            record, message.propnum(), AsBytes(message.properties()));
        nlohmann::ordered_json properties = {{"record", record},
                                             {"entries", std::move(decoded.events)}};
        // A blob that fails to decode is reported inside the line, and Inspect still returns true.
        if (!decoded.error.empty()) {
            properties["error"] = decoded.error;
        }
        json["properties"] = std::move(properties);
    }
    // Any flag other than 0 counts as enter: a flag of 2 gives "flag":2 with "aoi":"enter".
    const nlohmann::ordered_json line = {
        {"flag", flag}, {"aoi", flag != 0 ? "enter" : "leave"}, {"message", std::move(json)}};
    // With the replace handler, text that is not valid UTF-8 is written with replacement
    // characters; the default handler would throw.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return true;
}
