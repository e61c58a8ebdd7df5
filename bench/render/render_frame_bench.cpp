// One windowed frame of an arena-sized scene at 1280 x 720: 64 x 64 blocks drawn by a block grid
// as the game's arena is, 200 two-part pawns and 200 name labels that follow them on screen, with
// instancing on and off. Besides the frame
// time it reports the main thread's CPU time per frame (the rasteriser's threads are not in
// it), the triangles and draw calls. Run under Xvfb with Mesa's software renderer:
// xvfb-run -a -s "-screen 0 1280x720x24" bench_render. With BENCH_RENDER_SCREENSHOT=file.png
// the first measured frame of each run is saved there, to see what is measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/capture/screen_capture.h"
#include "engine/core/application.h"
#include "engine/core/real_clock.h"
#include "engine/platform/sdl/sdl_backends.h"
#include "engine/render/block_grid.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

constexpr int kGrid = 64;
constexpr int kPawns = 200;
const Font kFont{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2};

// Keeps its label over the pawn, as the game's name labels do.
class Label final : public Cloneable<Label> {
public:
    Transform* pawn = nullptr;
    Camera* camera = nullptr;
    void LateUpdate() override {
        const Vector2 screen = App().services().Get<UiSystem>()->ScreenSize();
        const Vector3 p = camera->WorldToScreenPoint(pawn->Position() + Vector3{0, 2, 0}, screen);
        GetComponent<RectTransform>()->SetPosition({p.x, p.y});
    }
};

// Walks in a circle.
class Walker final : public Cloneable<Walker> {
public:
    Vector3 centre{0.0f};
    float phase = 0.0f;
    void Update() override {
        phase += GetTime().DeltaTime();
        GetTransform().SetPosition(centre +
                                   Vector3{std::cos(phase) * 3.0f, 0, std::sin(phase) * 3.0f});
    }
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ArenaFrame(benchmark::State& state) {
    Application app(std::make_unique<RealClock>());
    SdlBackends::Options options;
    options.window.vsync = false;
    options.window.width = 1280;
    options.window.height = 720;
    options.mute = true;
    auto backends = SdlBackends::Create(app, options);
    if (!backends) {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    backends->Renderer().instancing = state.range(0) != 0;
    RenderSystem render(app, backends->Renderer(), backends->Window());
    UiSystem ui(app, backends->Window(), render, &backends->Text());
    Scene scene(app);

    GameObject& cam = scene.CreateGameObject("Camera");
    cam.GetTransform().SetPosition({0, 30, -14});
    cam.GetTransform().SetEulerAngles({65, 0, 0});
    Camera& camera = cam.AddComponent<Camera>();
    scene.CreateGameObject("Sun").AddComponent<Light>();
    // Unit blocks centred on whole coordinates around the origin.
    GameObject& floor = scene.CreateGameObject("Floor");
    floor.GetTransform().SetPosition({-kGrid / 2 - 0.5f, -0.5f, -kGrid / 2 - 0.5f});
    auto& blocks = floor.AddComponent<BlockGrid>();
    const int block = blocks.StyleId({{{0, 0, 0}, {1, 1, 1}, {0.6f, 0.5f, 0.4f, 1.0f}}});
    for (int x = 0; x < kGrid; ++x) {
        for (int z = 0; z < kGrid; ++z)
            blocks.Set(x, z, block);
    }
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < kPawns; ++i) {
        GameObject& pawn = scene.CreateGameObject("Pawn");
        auto& walker = pawn.AddComponent<Walker>();
        walker.centre = {static_cast<float>(i % 20 - 10) * 2.0f, 1.0f,
                         static_cast<float>(i / 20 - 5) * 2.0f};
        walker.phase = static_cast<float>(i);
        auto& body = pawn.AddComponent<MeshRenderer>();
        body.mesh = PrimitiveMesh::Capsule;
        body.color = {0.9f, 0.3f, 0.2f, 1.0f};
        GameObject& head = scene.CreateGameObject("Head", &pawn.GetTransform());
        head.GetTransform().SetLocalPosition({0, 1.3f, 0});
        head.AddComponent<MeshRenderer>().mesh = PrimitiveMesh::Sphere;

        GameObject& label = scene.CreateGameObject("Label", &canvas.GetTransform());
        auto& rt = label.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.0f, 0.0f};
        rt.sizeDelta = {120, 24};
        Text& text = label.AddComponent<Text>();
        text.text = "玩家 " + std::to_string(i);
        text.font = kFont;
        text.fontSize = 16;
        text.alignment = TextAnchor::MiddleCenter;
        auto& follow = label.AddComponent<Label>();
        follow.pawn = &pawn.GetTransform();
        follow.camera = &camera;
    }
    app.RunFrames(3);  // texts rasterised, textures uploaded
    if (const char* shot = std::getenv("BENCH_RENDER_SCREENSHOT"))
        ScreenCapture::SaveNextFrame(render, shot);
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state)
        app.Tick();
    state.counters["main_cpu_ms"] = benchmark::Counter((ThreadCpuSeconds() - cpuStart) * 1e3,
                                                       benchmark::Counter::kAvgIterations);
    const auto& stats = backends->Renderer().LastStats();
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["drawn"] = stats.drawn;
    state.counters["low_detail"] = stats.lowDetail;
    state.counters["culled"] = stats.culled;
}
BENCHMARK(BM_ArenaFrame)
    ->ArgName("instanced")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
