// Frames per second through the client's whole receive path (bytes -> header -> packet ->
// handler -> queued event -> subscriber) next to protobuf's own parse of the same bodies.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/event/event_pool.h"
#include "game/network/event_helper.h"
#include "game/network/msg_def.h"
#include "game/network/network_channel_helper.h"
#include "game/network/packet_codec.h"
#include "game/network/proto_packet_handler.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"

namespace {

// Every allocation of the program, so that each benchmark can report its own per frame.
std::atomic<std::int64_t> allocations{0};

}  // namespace

// Not inlined: the compiler would otherwise see free() meet a pointer from operator new.
[[gnu::noinline]] void* operator new(std::size_t bytes) {
    // Relaxed order is enough because the counter guards no other memory. The standard array and
    // nothrow forms of new call this one by default, so they are counted too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while new must give a real
    // pointer even for zero bytes. Hence at least one byte is asked for.
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
        return block;
    }
    throw std::bad_alloc();
}

// Has to be replaced together with operator new: the blocks come from malloc, so free must release
// them.
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}

// The compiler may call this form when it knows the object's size. free does not need the size, so
// it is dropped.
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// With the one EntityAOIS this makes 12 + 4 + 1 = 17 wire frames for each game frame.
constexpr int kMoveUpdates = 12;
constexpr int kPropsSyncs = 4;
constexpr int kAoiRecords = 20;

// One message without its frame header. The prototype belongs to protobuf's generated factory and
// must not be deleted here; its New() makes an empty message of the same type.
struct Body {
    int id;
    const google::protobuf::Message* prototype;
    std::string bytes;
};

// One game frame's traffic in a busy arena: mostly movement, a few property updates and one
// area-of-interest update with 20 entering entities.
struct Traffic {
    // Add extends both members together, so the stream holds one frame for each body in the same
    // order. The benchmarks rely on this when they use bodies.size() as their frame count.
    std::vector<Body> bodies;
    std::vector<std::uint8_t> stream;  // the same bodies framed, as they come off the socket

    void Add(int id, const google::protobuf::Message& message) {
        bodies.push_back({id,
                          google::protobuf::MessageFactory::generated_factory()->GetPrototype(
                              message.GetDescriptor()),
                          message.SerializeAsString()});
        PacketCodec::AppendFrame(id, message, stream);
    }
};

// Builds record i. Positions fill rows of 15 cells, so i = 17 stands at x 2.5, z 1.5. The type
// follows i % 4, which gives five of each kind for 20 records.
ptm::EnterAOI Entity(int i) {
    ptm::EnterAOI entity;
    entity.set_entityid(100000 + static_cast<std::uint64_t>(i));
    entity.mutable_pos()->set_x(static_cast<float>(i % 15) + 0.5f);
    entity.mutable_pos()->set_z(static_cast<float>(i / 15) + 0.5f);
    PropertyWriter properties;
    switch (i % 4) {
        case 0:
            entity.set_entitytype("Player");
            properties.AddString("Name", "bomber" + std::to_string(i));
            properties.AddUInt32("State", 0);
            properties.AddFloat32("Speed", 1.0f);
            properties.AddUInt32("Power", 2);
            properties.AddUInt32("Count", 1);
            // Cycles through 1 to 3: the players i = 0, 4, 8, 12, 16 get 1, 2, 3, 1, 2.
            properties.AddUInt32("RoleID", 1 + static_cast<std::uint32_t>(i % 3));
            entity.mutable_rota()->set_y(90.0f);
            break;
        case 1:
            entity.set_entitytype("BombEntity");
            properties.AddUInt32("Power", 3);
            properties.AddUInt32("BoomType", 0);
            break;
        case 2:
            entity.set_entitytype("PropEntity");
            properties.AddUInt32("PropType", 1 + static_cast<std::uint32_t>(i % 3));
            break;
        default:
            entity.set_entitytype("BlockEntity");
            properties.AddUInt32("BlockType", static_cast<std::uint32_t>(i % 2));
            properties.AddUInt32("State", 0);
            break;
    }
    // The blob carries no count of its own, so the count must come from the same writer, after its
    // last Add.
    entity.set_propnum(properties.Num());
    entity.set_properties(properties.Data());
    return entity;
}

const Traffic& TheTraffic() {
    // Built once, on the first call, and shared by all callers afterwards. Each benchmark calls
    // this before it starts counting, so building the traffic does not show in its allocations.
    static const Traffic traffic = [] {
        Traffic t;
        for (int i = 0; i < kMoveUpdates; ++i) {
            ptm::MoveUpdate move;
            move.set_entityid(100000 + static_cast<std::uint64_t>(i));
            move.mutable_pos()->set_x(3.25f + static_cast<float>(i));
            move.mutable_pos()->set_z(-1.5f - static_cast<float>(i));
            move.mutable_rota()->set_y(45.0f * static_cast<float>(i % 8));
            move.set_stoped(i % 5 == 0);
            move.set_timestamp(1234.5f + static_cast<float>(i) * 0.02f);
            move.mutable_velocity()->set_x(0.7f);
            move.mutable_velocity()->set_z(-0.7f);
            t.Add(ptm::Cmd_MoveUpdate, move);
            // 12 / 4 = 3, so a sync follows the moves i = 0, 3, 6 and 9. kPropsSyncs must divide
            // kMoveUpdates: 5 would give a step of 2 and six syncs, while main would still print
            // 5.
            if (i % (kMoveUpdates / kPropsSyncs) == 0) {
                PropertyWriter properties;
                properties.AddUInt32("State", static_cast<std::uint32_t>(i % 3));
                properties.AddFloat32("Speed", 1.25f);
                ptm::PropsSyncClient sync;
                sync.set_entityid(100000 + static_cast<std::uint64_t>(i));
                sync.set_num(properties.Num());
                sync.set_data(properties.Data());
                t.Add(ptm::Cmd_PropsSyncClient, sync);
            }
        }
        ptm::EntityAOIS aois;
        // Must equal the number of map entries that the loop below adds, under the keys 0 to 19.
        aois.set_num(kAoiRecords);
        for (int i = 0; i < kAoiRecords; ++i) {
            (*aois.mutable_data())[i] = AoiRecord::Enter(Entity(i));
        }
        t.Add(ptm::Cmd_EntityAOIS, aois);
        return t;
    }();
    return traffic;
}

// Allocations per game frame (one pass over the traffic), counted over the timed loop.
class AllocationCount {
public:
    // Remembers the running total, so construct it after the setup and directly before the timed
    // loop; whatever is allocated in between counts as the loop's.
    AllocationCount() : start_(allocations.load(std::memory_order_relaxed)) {}
    void Report(benchmark::State& state) const {
        // Read before the counter map is touched, since adding an entry to the map allocates as
        // well.
        const auto count = allocations.load(std::memory_order_relaxed) - start_;
        // An iteration is one game frame, not one wire frame: 1,700 allocations in 100 iterations
        // report 17. The lower bound of 1 avoids a division by zero. RateReporter looks the
        // counter up by this exact name.
        state.counters["allocs/frame"] =
            static_cast<double>(count) /
            static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    }

private:
    std::int64_t start_;
};

// The library calls this several times, to find an iteration count and for each repetition, so the
// pool, helper, handlers and subscriptions are built anew each time, outside the timed loop.
void ReceivePath(benchmark::State& state) {
    const Traffic& traffic = TheTraffic();
    MsgDef::Instance().Init();
    framework::EventPool pool;
    NetworkChannelHelper helper(pool);
    // As the channel keeps them: one handler per id, looked up for every packet.
    std::unordered_map<int, std::unique_ptr<framework::IPacketHandler>> handlers;
    // These are the ids that TheTraffic frames. A further kind of message there needs its id here,
    // or the lookup in the loop throws.
    for (int id : {ptm::Cmd_MoveUpdate, ptm::Cmd_PropsSyncClient, ptm::Cmd_EntityAOIS}) {
        auto handler = std::make_unique<ProtoPacketHandler>(helper);
        handler->id = id;
        handlers.emplace(id, std::move(handler));
    }
    // The subscribers touch what the AOI manager reads first, so the message must be there.
    std::uint64_t seen = 0;
    // Works on the same pool as the helper, which is how events raised by the handlers reach these
    // callbacks. They hold seen by reference, so seen is declared first and outlives the
    // subscriber.
    EventHelper subscriber(pool);
    subscriber.Subscribe(ptm::Cmd_MoveUpdate, [&seen](void*, const framework::GameEventArgs& e) {
        seen += EventHelper::GetUserData<ptm::MoveUpdate>(e)->entityid();
    });
    subscriber.Subscribe(ptm::Cmd_PropsSyncClient,
                         [&seen](void*, const framework::GameEventArgs& e) {
                             seen += EventHelper::GetUserData<ptm::PropsSyncClient>(e)->num();
                         });
    subscriber.Subscribe(ptm::Cmd_EntityAOIS, [&seen](void*, const framework::GameEventArgs& e) {
        seen += EventHelper::GetUserData<ptm::EntityAOIS>(e)->data().size();
    });

    const auto headerLength = static_cast<std::size_t>(helper.PacketHeaderLength());
    std::string customErrorData;
    const AllocationCount counted;
    for (auto _ : state) {
        // Only this view moves; the stream itself is not changed, so each iteration starts again
        // from its first byte.
        std::span<const std::uint8_t> rest(traffic.stream);
        while (!rest.empty()) {
            // The stream consists of whole frames, so while rest is not empty it holds at least
            // one full header. PacketLength counts the body alone, which is why headerLength is
            // added when stepping on.
            auto header = helper.DeserializePacketHeader(rest.first(headerLength), customErrorData);
            const auto length = static_cast<std::size_t>(header->PacketLength());
            auto packet = helper.DeserializePacket(*header, rest.subspan(headerLength, length),
                                                   customErrorData);
            rest = rest.subspan(headerLength + length);
            handlers.at(packet->Id())->Handle(nullptr, *packet);
        }
        // Runs once per game frame, after all its packets, and delivers the queued events. Without
        // it the subscribers would not be part of the timing and the queue would grow with every
        // iteration.
        pool.Update();
    }
    counted.Report(state);
    benchmark::DoNotOptimize(seen);
    // One pass adds 1,200,066 from the move ids, 8 from the four syncs of two properties and 20
    // from the records. Zero therefore means that nothing arrived; it does not tell which of the
    // three kinds is absent.
    if (seen == 0) {
        state.SkipWithError("no event reached its subscriber");
    }
    // Yields the items_per_second counter that RateReporter reads. All three benchmarks count the
    // same 17 items, which makes their rates comparable.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(traffic.bodies.size()));
}

// What the decode step cannot avoid: a new message of the body's type and protobuf's parse.
void ParseFromArray(benchmark::State& state) {
    const Traffic& traffic = TheTraffic();
    const AllocationCount counted;
    for (auto _ : state) {
        for (const Body& body : traffic.bodies) {
            // Made and destroyed for each body, so the time and the allocation count include the
            // message object as well as its fields.
            std::unique_ptr<google::protobuf::Message> message(body.prototype->New());
            if (!message->ParseFromArray(body.bytes.data(), static_cast<int>(body.bytes.size()))) {
                state.SkipWithError("a body does not parse");
            }
            benchmark::DoNotOptimize(message.get());
        }
    }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(traffic.bodies.size()));
}

// The same parse into one kept message per body, for scale: the floor of parsing alone.
void ParseFromArrayReused(benchmark::State& state) {
    const Traffic& traffic = TheTraffic();
    // Runs parallel to bodies: messages[i] has the type of bodies[i]. They are created before
    // counting starts.
    std::vector<std::unique_ptr<google::protobuf::Message>> messages;
    for (const Body& body : traffic.bodies) {
        messages.emplace_back(body.prototype->New());
    }
    const AllocationCount counted;
    for (auto _ : state) {
        for (std::size_t i = 0; i < traffic.bodies.size(); ++i) {
            const std::string& bytes = traffic.bodies[i].bytes;
            // ParseFromArray clears the message before it reads, so no fields pile up, but storage
            // the message already owns can be used again.
            if (!messages[i]->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
                state.SkipWithError("a body does not parse");
            }
            benchmark::DoNotOptimize(messages[i].get());
        }
    }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(traffic.bodies.size()));
}

// The largest of the repetitions' values: for a rate, the repetition least disturbed by
// whatever else the machine runs.
double Max(const std::vector<double>& values) {
    // max_element returns the end iterator for an empty list, which must not be dereferenced.
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The name "max" is also what RateReporter compares aggregate names with, so change both together.
BENCHMARK(ReceivePath)->ComputeStatistics("max", Max);
BENCHMARK(ParseFromArray)->ComputeStatistics("max", Max);
BENCHMARK(ParseFromArrayReused)->ComputeStatistics("max", Max);

// Keeps each benchmark's frame rate (median and best when repeated, the one run otherwise) and
// allocations, so that the ratios can be printed after the table.
class RateReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double median = 0.0;
        double best = 0.0;
        double allocsPerFrame = 0.0;
    };

    // Prints the usual table first, then picks out figures. A single run supplies both median and
    // best; with repetitions those come from the aggregates "median" and "max", and the individual
    // runs do not set them.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("items_per_second");
            // A benchmark that failed or has no rate gets no entry, so main leaves it out of its
            // table and prints no ratio that needs it.
            if (run.error_occurred || rate == run.counters.end()) {
                continue;
            }
            // The function name is the same for a benchmark's runs and its aggregates, so they
            // fill one entry. A new entry starts with zeros.
            Figures& figures = figures_[run.run_name.function_name];
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || run.aggregate_name == "median") {
                figures.median = rate->second.value;
            }
            if (single || run.aggregate_name == "max") {
                figures.best = rate->second.value;
            }
            // Not tied to one aggregate: the last reported run that has the counter decides the
            // value.
            if (auto allocs = run.counters.find("allocs/frame"); allocs != run.counters.end()) {
                figures.allocsPerFrame = allocs->second.value;
            }
        }
    }

    const std::map<std::string, Figures>& Results() const { return figures_; }

private:
    // Sorted by name, which is also the order of the rows that main prints.
    std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    // The ratio compares two benchmarks on a machine that may be shared: by default they run
    // in repetitions shuffled together and the medians are compared. Given flags override.
    std::vector<char*> args(argv, argv + argc);
    // The argument list points into these three strings, so they must be writable and outlive the
    // call to Initialize.
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // Placed after the program name but before the given flags: they are read from left to right,
    // so a later flag replaces an earlier one of the same name.
    args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize has taken the flags it knows out of args and lowered count, so whatever remains
    // besides the program name is an error.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Builds the traffic now if a filter kept every benchmark from running.
    const Traffic& traffic = TheTraffic();
    std::printf(
        "\nmix per game frame: %d MoveUpdate, %d PropsSyncClient, 1 EntityAOIS of %d "
        "records; %zu frames, %zu bytes\n",
        kMoveUpdates, kPropsSyncs, kAoiRecords, traffic.bodies.size(), traffic.stream.size());
    std::printf("%-22s %14s %14s %12s\n", "frames/s", "median", "best", "allocs/frame");
    for (const auto& [name, figures] : reporter.Results()) {
        std::printf("%-22s %14.0f %14.0f %12.1f\n", name.c_str(), figures.median, figures.best,
                    figures.allocsPerFrame);
    }
    const auto path = reporter.Results().find("ReceivePath");
    const auto parse = reporter.Results().find("ParseFromArray");
    // A filter or an error can leave either entry out, and a figure that was not set is zero, so
    // both are checked before dividing. Rates of 850,000 and 1,000,000 frames give 0.85.
    if (path != reporter.Results().end() && parse != reporter.Results().end() &&
        parse->second.median > 0.0 && parse->second.best > 0.0) {
        std::printf(
            "receive path / ParseFromArray = %.2f of the medians, %.2f of the best runs "
            "(goal: at least 0.80)\n",
            path->second.median / parse->second.median, path->second.best / parse->second.best);
    }
    // The goal is only printed: a ratio below it does not change the exit status.
    return 0;
}
