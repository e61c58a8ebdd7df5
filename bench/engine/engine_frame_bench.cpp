// One headless frame of a busy arena: 500 pawns (dynamic circles) steering among 2,000 static
// blocks, and 2,000 other objects whose components update every frame; and the teardown of a
// scene whose objects have not started yet, and of one whose objects each hold a timer and a
// routine: both must grow linearly with the object count.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/application.h"
#include "engine/core/routine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

constexpr int kGrid = 100;  // cells per side, one world unit each
constexpr int kBlocks = 2000;
constexpr int kPawns = 500;
constexpr int kUpdaters = 2000;

bool IsBlock(int x, int z) {
    return (x * 7 + z * 13) % 5 == 0;
}

// Turns to a new grid direction every second, as a joystick-driven pawn would.
class Steer : public Cloneable<Steer> {
public:
    explicit Steer(unsigned seed = 0) : seed_(seed) {}
    void Update() override {
        if (frame_++ % 60 == 0) {
            seed_ = seed_ * 1103515245u + 12345u;
            static const Vector3 kDirections[] = {vec3::Forward, vec3::Back, vec3::Left,
                                                  vec3::Right};
            direction_ = kDirections[(seed_ >> 16) % 4] * 3.0f;
        }
        body_->SetVelocity(direction_);
    }
    void Start() override { body_ = GetGameObject().GetComponent<RigidBody>(); }

private:
    unsigned seed_;
    unsigned frame_ = 0;
    Vector3 direction_{0.0f};
    RigidBody* body_ = nullptr;
};

// Stands for the game's per-frame components (labels, buffers): a little work on its transform.
class Bob : public Cloneable<Bob> {
public:
    void Update() override {
        phase_ += GetTime().DeltaTime();
        GetTransform().SetLocalPosition(
            Vector3(0.0f, 0.1f * (phase_ - static_cast<int>(phase_)), 0.0f));
    }

private:
    float phase_ = 0.0f;
};

struct Arena {
    explicit Arena(double fps) : app(std::make_unique<SimulatedClock>(fps)) {
        const int role = scene.Layers().Add("RoleLayer");
        physics.SetLayerCollision(role, role, false);
        std::vector<std::pair<int, int>> free;
        int blocks = 0;
        for (int x = 0; x < kGrid; ++x) {
            for (int z = 0; z < kGrid; ++z) {
                if (IsBlock(x, z) && blocks < kBlocks) {
                    GameObject& b = scene.CreateGameObject("Block");
                    b.GetTransform().SetPosition(Vector3(x, 0, z));
                    b.AddComponent<BoxCollider>();
                    ++blocks;
                } else {
                    free.emplace_back(x, z);
                }
            }
        }
        for (int i = 0; i < kPawns; ++i) {
            const auto [x, z] = free[(i * 37) % free.size()];
            GameObject& p = scene.CreateGameObject("Pawn");
            p.SetLayer(role);
            p.GetTransform().SetPosition(Vector3(x, 0, z));
            RigidBody& rb = p.AddComponent<RigidBody>();
            rb.SetFixedRotation(true);
            p.AddComponent<CircleCollider>().SetRadius(0.4f);
            p.AddComponent<Steer>(static_cast<unsigned>(i));
        }
        for (int i = 0; i < kUpdaters; ++i) {
            GameObject& o = scene.CreateGameObject("Prop");
            o.GetTransform().SetPosition(Vector3(i % kGrid, 0, i / kGrid));
            o.AddComponent<Bob>();
        }
        // Settle: starts run and the first contacts are made.
        app.RunFrames(10);
    }

    Application app;
    Scene scene{app};
    PhysicsSystem physics{app};
    TweenManager tweens{app};
};

// 60 frames a second: five frames in six run one physics step.
void BM_EngineFrame(benchmark::State& state) {
    Arena arena(60.0);
    for (auto _ : state)
        arena.app.Tick();
    state.counters["bodies"] = static_cast<double>(arena.physics.BodyCount());
    state.counters["colliders"] = static_cast<double>(arena.physics.ColliderCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// 50 frames a second: every frame runs exactly one physics step (the costly frames).
void BM_EngineFrameWithStep(benchmark::State& state) {
    Arena arena(50.0);
    for (auto _ : state)
        arena.app.Tick();
}
BENCHMARK(BM_EngineFrameWithStep)->Unit(benchmark::kMicrosecond);

// Times the unload of a scene that `make` fills with state.range(0) objects in one frame.
template <class Make>
void TimeTeardown(benchmark::State& state, Make make) {
    const auto objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Application app(std::make_unique<SimulatedClock>(60.0));
        Scene scene(app);
        for (int i = 0; i < objects; ++i)
            make(scene);
        state.ResumeTiming();
        scene.Unload(false);
    }
    state.SetComplexityN(objects);
}

// Objects with a child each, their starts still pending.
void BM_SceneTeardown(benchmark::State& state) {
    TimeTeardown(state, [](Scene& scene) {
        GameObject& o = scene.CreateGameObject("Prop");
        o.AddComponent<Bob>();
        scene.CreateGameObject("Part", &o.GetTransform()).AddComponent<Bob>();
    });
}

Routine Blink() {
    for (;;)
        co_await WaitSeconds(1.0);
}

// Objects whose component keeps a repeating call and a routine, as the game's blinking and
// fading objects do.
void BM_TimedTeardown(benchmark::State& state) {
    TimeTeardown(state, [](Scene& scene) {
        Bob& bob = scene.CreateGameObject("Prop").AddComponent<Bob>();
        bob.InvokeRepeating(1.0f, 1.0f, [] {});
        bob.StartRoutine(Blink());
    });
}

// Object counts wide enough apart that a quadratic teardown stands out from a linear one.
void TeardownSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
}
BENCHMARK(BM_SceneTeardown)->Apply(TeardownSizes);
BENCHMARK(BM_TimedTeardown)->Apply(TeardownSizes);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
