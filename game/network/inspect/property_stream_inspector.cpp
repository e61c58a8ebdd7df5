#include "game/network/inspect/property_stream_inspector.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/world/properties/entity_records.h"

namespace {

using Events = PropertyStreamInspector::Events;

// Bytes appended for the second decode that tells a cut blob from a whole one: longer than
// any single read, and not zero, which is what a read past the end yields.
constexpr std::size_t kGuardLength = 8;
constexpr std::uint8_t kGuardByte = 0xFF;

// Turns every line logged while it is installed into an event, in order with the entries.
class EventSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit EventSink(Events& events) : events_(events) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const spdlog::string_view_t level = spdlog::level::to_string_view(msg.level);
        events_.push_back({{std::string(level.data(), level.size()),
                            std::string(msg.payload.data(), msg.payload.size())}});
    }
    void flush_() override {}

private:
    Events& events_;
};

// Routes the default logger, which the records write to, into events for one decode.
class LogRedirect {
public:
    explicit LogRedirect(Events& events)
        : previous_(spdlog::default_logger()),
          logger_(std::make_shared<spdlog::logger>("props", std::make_shared<EventSink>(events))) {
        logger_->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger_);
    }
    ~LogRedirect() { spdlog::set_default_logger(previous_); }
    LogRedirect(const LogRedirect&) = delete;
    LogRedirect& operator=(const LogRedirect&) = delete;

private:
    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<spdlog::logger> logger_;
};

nlohmann::ordered_json FloatJson(float value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // The shortest text that reads back as the same float, not the widened double's digits.
    return nlohmann::ordered_json::parse(fmt::format("{}", value));
}

const char* KindName(const PropertyValue& value) {
    static constexpr const char* kNames[] = {"string", "uint8",   "uint32",
                                             "uint64", "float32", "bool"};
    static_assert(std::size(kNames) == std::variant_size_v<PropertyValue>);
    return kNames[value.index()];
}

nlohmann::ordered_json ValueJson(const PropertyValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
                return FloatJson(v);
            } else {
                return v;
            }
        },
        value);
}

const std::vector<std::string>& RecordNames() {
    static const std::vector<std::string> names = {"Propertys", "BlockProperty", "BoomProperty",
                                                   "PropProperty"};
    return names;
}

// What a fresh record reports while it decodes the blob.
Events Observe(std::string_view recordName, std::uint32_t num, std::span<const std::uint8_t> data) {
    Events events;
    std::unique_ptr<BaseProperty> record = EntityRecords::MakeRecord(recordName);
    record->RegisterChangeCallback([&events](const std::string& fieldName,
                                             const PropertyValue& value,
                                             const std::optional<PropertyValue>& changeValue) {
        nlohmann::ordered_json entry = {
            {"field", fieldName}, {"kind", KindName(value)}, {"value", ValueJson(value)}};
        if (changeValue) {
            entry["previous"] = ValueJson(*changeValue);
        }
        events.push_back(std::move(entry));
    });
    LogRedirect redirect(events);
    record->UpdateData(num, data);
    return events;
}

}  // namespace

PropertyStreamInspector::Decoded PropertyStreamInspector::Decode(
    std::string_view record, std::uint32_t num, std::span<const std::uint8_t> data) {
    Decoded decoded;
    if (!EntityRecords::MakeRecord(record)) {
        decoded.outcome = Outcome::Failed;
        decoded.error =
            fmt::format("no record named {}; one of {}", record, fmt::join(RecordNames(), ", "));
        return decoded;
    }
    decoded.events = Observe(record, num, data);
    const bool recordErrors =
        std::any_of(decoded.events.begin(), decoded.events.end(),
                    [](const nlohmann::ordered_json& event) { return !event.contains("field"); });
    decoded.outcome = recordErrors ? Outcome::RecordErrors : Outcome::Clean;

    // The records read zeros past the end of a blob, as the client does. Decoding again with
    // non-zero bytes behind the blob changes what is reported exactly when a read went past
    // its end.
    std::vector<std::uint8_t> guarded(data.begin(), data.end());
    guarded.insert(guarded.end(), kGuardLength, kGuardByte);
    if (Observe(record, num, guarded) != decoded.events) {
        decoded.outcome = Outcome::Failed;
        decoded.error =
            fmt::format("{} bytes are too few for a count of {}; values past the end read as zero",
                        data.size(), num);
    }
    return decoded;
}

PropertyStreamInspector::Outcome PropertyStreamInspector::Inspect(
    std::string_view record, std::uint32_t num, std::span<const std::uint8_t> data,
    std::ostream& out, std::ostream& err) {
    const Decoded decoded = Decode(record, num, data);
    for (const nlohmann::ordered_json& event : decoded.events) {
        out << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    if (!decoded.error.empty()) {
        err << "props: " << decoded.error << '\n';
    }
    return decoded.outcome;
}
