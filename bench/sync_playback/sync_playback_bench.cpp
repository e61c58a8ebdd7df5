// Replays a MoveUpdate stream headless at 60 fps into a real MoveComponent and SyncBuffer and
// measures how smooth and how faithful the displayed path is:
// - excess step: per frame, the displayed displacement beyond speed x frame time (world units);
// - off-path error: the distance from the displayed position to the true path of the last
//   second (world units).
// The stream is generated (a 15 Hz sender at speed 5 on grid lanes, with turns and stops) or
// recorded by the client (--record-moves FILE; pass `--moves FILE` here). The network delays
// each update uniformly by 0-100 ms and keeps TCP's order; "tcp-loss" makes 5 % of the updates
// arrive 200 ms late with everything behind them, "drop" loses 5 % outright.
// Also: the cost of one frame with 200 remote pawns.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/simulated_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/network/client/move_component.h"
#include "game/network/client/move_record.h"
#include "game/network/client/sync_buffer.h"
#include "game/network/msg_helper.h"

namespace {

using engine::Vector3;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSpeed = 5.0f;
constexpr double kStreamSeconds = 300.0;
constexpr float kDefaultLatency = 0.075f;
constexpr float kDefaultTimeCorrection = 3.0f;
// The values for the pawn asset's buffer, chosen from this benchmark's figures: the smallest
// latency that absorbs a TCP retransmission, and a gentler pull on playback time, whose
// speed-ups otherwise show as uneven steps under plain jitter.
constexpr float kShippedLatency = 0.25f;
constexpr float kShippedTimeCorrection = 1.0f;

// A pawn that is normal and alive: the playback under test ignores the rest.
struct Walker final : MoveOwner {
    float Speed() const override { return kSpeed; }
    bool IsLive() const override { return true; }
    bool CanMove() const override { return true; }
    int State() const override { return 0; }
};

struct Sent {
    double at;
    ptm::MoveUpdate update;
};

struct Stream {
    std::vector<Sent> updates;
    // The sender's position at every one of its frames.
    std::vector<std::pair<double, Vector3>> path;
};

// A sender at 60 fps on the lanes of a 20 x 20 grid, reporting like the local pawn does: at
// least 1/15 s apart while it moves more than 0.05, and at once when it stops or starts.
Stream Generate(unsigned seed, double seconds) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Stream s;
    Vector3 pos{0, 0, 0};
    Vector3 dir{1, 0, 0};
    bool stopped = false;
    double pauseUntil = 0.0;
    Vector3 prePos = pos;
    float interval = 0.0f;
    bool force = false;
    auto yaw = [](const Vector3& d) {
        return engine::mathf::Repeat360(std::atan2(d.x, d.z) * engine::mathf::Rad2Deg);
    };
    for (double t = 0.0; t < seconds; t += kFrame) {
        if (stopped && t >= pauseUntil) {
            stopped = false;
            force = true;
        }
        if (!stopped) {
            float remaining = kSpeed * static_cast<float>(kFrame);
            while (remaining > 0.0f) {
                // Distance to the next cell centre along the lane.
                const float along = dir.x != 0.0f ? pos.x * dir.x : pos.z * dir.z;
                float toNext = std::floor(along + 1e-4f) + 1.0f - along;
                if (toNext > remaining) {
                    pos += dir * remaining;
                    break;
                }
                pos += dir * toNext;
                pos = {std::round(pos.x), 0.0f, std::round(pos.z)};
                remaining -= toNext;
                const float r = unit(rng);
                if (r < 0.06f) {
                    stopped = true;
                    force = true;
                    pauseUntil = t + 0.3 + 0.7 * unit(rng);
                    break;
                }
                if (r < 0.4f) {
                    dir = unit(rng) < 0.5f ? Vector3{dir.z, 0, -dir.x} : Vector3{-dir.z, 0, dir.x};
                }
                if (std::abs(pos.x + dir.x) > 10.0f || std::abs(pos.z + dir.z) > 10.0f) {
                    dir = -dir;
                }
            }
        }
        s.path.emplace_back(t, pos);
        interval += static_cast<float>(kFrame);
        if (interval < MoveComponent::syncRate && !force) {
            continue;
        }
        if (engine::vec3::Distance(prePos, pos) > MoveComponent::minSyncDist || force) {
            ptm::MoveUpdate u;
            u.set_entityid(1);
            *u.mutable_pos() = MsgHelper::ToMsgVector3(pos);
            *u.mutable_rota() = MsgHelper::ToMsgVector3({0.0f, yaw(dir), 0.0f});
            *u.mutable_velocity() = MsgHelper::ToMsgVector3(stopped ? Vector3{0.0f} : dir * kSpeed);
            u.set_stoped(stopped);
            u.set_timestamp(interval);
            s.updates.push_back({t, u});
            prePos = pos;
            interval = 0.0f;
            force = false;
        }
    }
    return s;
}

enum class Network { Clean, TcpLoss, Drop };

// Arrival times: uniform 0-100 ms, in order; a TCP loss holds the update 200 ms and the ones
// behind it queue up after it.
std::vector<Sent> Deliver(const std::vector<Sent>& sent, Network network, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> delay(0.0, 0.1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Sent> arrived;
    double last = 0.0;
    for (const Sent& s : sent) {
        double at = s.at + delay(rng);
        const bool lost = network != Network::Clean && unit(rng) < 0.05;
        if (lost && network == Network::Drop) {
            continue;
        }
        if (lost) {
            at += 0.2;
        }
        at = std::max(at, last);
        last = at;
        arrived.push_back({at, s.update});
    }
    return arrived;
}

struct Figures {
    double excessP99 = 0, excessMax = 0, offPathP99 = 0, offPathMax = 0;
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

float SegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Plays the arrivals back at 60 fps; the path, when known, gives the off-path error.
struct Tuning {
    float targetLatency;
    float timeCorrectionSpeed;
};

Figures Play(const std::vector<Sent>& arrivals, const std::vector<std::pair<double, Vector3>>& path,
             Tuning tuning) {
    engine::Application app(std::make_unique<engine::SimulatedClock>(60.0));
    engine::Scene scene(app);
    engine::GameObject& pawn = scene.CreateGameObject("Pawn");
    SyncBuffer& buffer = pawn.AddComponent<SyncBuffer>();
    buffer.TargetLatency = tuning.targetLatency;
    buffer.TimeCorrectionSpeed = tuning.timeCorrectionSpeed;
    Walker walker;
    MoveComponent& move = pawn.AddComponent<MoveComponent>().Init(false, &walker);

    std::vector<double> excess;
    std::vector<double> offPath;
    std::size_t next = 0;
    std::size_t pathFrom = 0;
    std::optional<Vector3> previous;
    const double end = arrivals.empty() ? 0.0 : arrivals.back().at + 1.0;
    for (double t = arrivals.empty() ? 0.0 : arrivals.front().at; t < end; t += kFrame) {
        while (next < arrivals.size() && arrivals[next].at <= t) {
            move.UpdateProxyMoveData(arrivals[next++].update);
        }
        app.Tick();
        const Vector3 shown = pawn.GetTransform().Position();
        // The first second fills the buffer.
        if (previous && t > arrivals.front().at + 1.0) {
            excess.push_back(std::max(
                0.0, static_cast<double>(glm::length(shown - *previous)) - kSpeed * kFrame));
            if (!path.empty() && t <= path.back().first) {
                while (pathFrom < path.size() && path[pathFrom].first < t - 1.0) {
                    ++pathFrom;
                }
                float best = 1e9f;
                for (std::size_t i = pathFrom; i + 1 < path.size() && path[i].first <= t; ++i) {
                    best =
                        std::min(best, SegmentDistance(shown, path[i].second, path[i + 1].second));
                }
                offPath.push_back(best);
            }
        }
        previous = shown;
    }
    return {Percentile(excess, 0.99),
            excess.empty() ? 0 : *std::max_element(excess.begin(), excess.end()),
            Percentile(offPath, 0.99),
            offPath.empty() ? 0 : *std::max_element(offPath.begin(), offPath.end())};
}

void Report(benchmark::State& state, const Figures& f, bool pathKnown) {
    state.counters["excess_p99"] = f.excessP99;
    state.counters["excess_max"] = f.excessMax;
    if (pathKnown) {
        state.counters["offpath_p99"] = f.offPathP99;
        state.counters["offpath_max"] = f.offPathMax;
    }
}

const Stream& Generated() {
    static const Stream stream = Generate(7, kStreamSeconds);
    return stream;
}

Tuning TuningOf(const benchmark::State& state, int first) {
    return {static_cast<float>(state.range(first)) / 1000.0f,
            static_cast<float>(state.range(first + 1)) / 10.0f};
}

// Figures of the generated stream; args: network (0 delay only, 1 TCP loss, 2 drop), target
// latency in milliseconds, time correction speed in tenths per second.
void BM_GeneratedPlayback(benchmark::State& state) {
    const auto network = static_cast<Network>(state.range(0));
    const std::vector<Sent> arrivals = Deliver(Generated().updates, network, 11);
    Figures f;
    for (auto _ : state) {
        f = Play(arrivals, Generated().path, TuningOf(state, 1));
    }
    Report(state, f, true);
}

std::string g_recorded;

// Figures of a recorded stream (arrival times as recorded, one entity): excess step only,
// since the true path is not known.
void BM_RecordedPlayback(benchmark::State& state) {
    std::ifstream in(g_recorded);
    std::map<std::uint64_t, std::vector<Sent>> byEntity;
    std::string line;
    std::size_t records = 0;
    // A recording of any length is read in bounded memory.
    while (records < 2'000'000 && std::getline(in, line)) {
        if (const auto r = MoveRecord::Parse(line)) {
            byEntity[r->update.entityid()].push_back({r->arrival, r->update});
            ++records;
        }
    }
    if (byEntity.empty()) {
        state.SkipWithError("no move records in the file");
        return;
    }
    const auto busiest = std::max_element(byEntity.begin(), byEntity.end(), [](auto& a, auto& b) {
        return a.second.size() < b.second.size();
    });
    Figures f;
    for (auto _ : state) {
        f = Play(busiest->second, {}, TuningOf(state, 0));
    }
    Report(state, f, false);
    state.counters["updates"] = static_cast<double>(busiest->second.size());
}

// One frame of 200 remote pawns, each fed at 15 Hz.
void BM_RemotePawnsFrame(benchmark::State& state) {
    const auto pawns = static_cast<int>(state.range(0));
    engine::Application app(std::make_unique<engine::SimulatedClock>(60.0));
    engine::Scene scene(app);
    Walker walker;
    std::vector<MoveComponent*> moves;
    for (int i = 0; i < pawns; ++i) {
        engine::GameObject& pawn = scene.CreateGameObject("Pawn");
        SyncBuffer& buffer = pawn.AddComponent<SyncBuffer>();
        buffer.TargetLatency = kShippedLatency;
        buffer.TimeCorrectionSpeed = kShippedTimeCorrection;
        moves.push_back(&pawn.AddComponent<MoveComponent>().Init(false, &walker));
    }
    const Stream& stream = Generated();
    std::size_t next = 0;
    int frame = 0;
    for (auto _ : state) {
        // Updates come every fourth frame: 15 a second.
        if (frame++ % 4 == 0) {
            const ptm::MoveUpdate& u = stream.updates[next++ % stream.updates.size()].update;
            for (MoveComponent* m : moves) {
                m->UpdateProxyMoveData(u);
            }
        }
        app.Tick();
    }
    state.SetItemsProcessed(state.iterations() * pawns);
}

// The Part's defaults, the shipped latency alone, and the shipped pair.
const std::vector<std::vector<std::int64_t>>& Tunings() {
    auto ms = [](float s) { return static_cast<std::int64_t>(std::lround(s * 1000.0f)); };
    auto tenths = [](float v) { return static_cast<std::int64_t>(std::lround(v * 10.0f)); };
    static const std::vector<std::vector<std::int64_t>> tunings = {
        {ms(kDefaultLatency), tenths(kDefaultTimeCorrection)},
        {ms(kShippedLatency), tenths(kDefaultTimeCorrection)},
        {ms(kShippedLatency), tenths(kShippedTimeCorrection)},
    };
    return tunings;
}

void NetworkArgs(benchmark::internal::Benchmark* b) {
    for (std::int64_t network : {0, 1, 2}) {
        for (const auto& t : Tunings()) {
            b->Args({network, t[0], t[1]});
        }
    }
    b->ArgNames({"network", "latency_ms", "time_correction_x10"})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_GeneratedPlayback)->Apply(NetworkArgs);
BENCHMARK(BM_RemotePawnsFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // `--moves FILE` replays a client's recording besides the generated stream.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            g_recorded = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!g_recorded.empty()) {
        auto* b = benchmark::RegisterBenchmark("BM_RecordedPlayback", BM_RecordedPlayback);
        for (const auto& t : Tunings()) {
            b->Args(t);
        }
        b->ArgNames({"latency_ms", "time_correction_x10"})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
