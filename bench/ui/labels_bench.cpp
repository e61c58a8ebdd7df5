/*
 * Times the pawn label form on its own, with no frame loop running inside the measurement. The
 * set-up starts the services, opens the form, shows the pawns and ticks frames until the form
 * holds one label for each pawn. The timed loop then moves the pawns directly and calls
 * FixedUpdate on the form, so the figure includes the entity lookups and position writes as well
 * as the label work.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "framework/entity/entity.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_group_helper.h"
#include "game/ui/ui_pawn_top.h"
#include "tests/game/services/game_host.h"

namespace {

// One physics step of the label form: every label follows its pawn, then all are
// decluttered, eased and ordered. The pawns stand a cell apart in a 20 x 10 crowd and drift,
// so the placements change from step to step.
void BM_FollowAndDeclutter(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    GameHost host;
    host.StartServices();
    GameEntry::Layers()->Add("RoleLayer");
    host.Framework().UI().SetGroupHelperFactory([&host](const std::string& group, int) {
        return std::make_unique<UIGroupHelper>(host.Scene(), group);
    });
    host.Framework().UI().AddUIGroup("Main", 10);
    GameEntry::Entity().AddEntityGroup(Constant::EntityGroup::Pawn, 60.0f, count, 60.0f, 1);
    engine::GameObject& eye = host.Scene().CreateGameObject("GameCamera");
    eye.SetTag(Constant::Tag::GameCamera);
    eye.GetTransform().SetPosition({10.0f, 15.0f, -4.5f});
    eye.GetTransform().SetEulerAngles({58.0f, 0.0f, 0.0f});
    eye.AddComponent<engine::Camera>().fieldOfView = 50.0f;
    GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIPawnTop"), "Main");
    host.Frames(3);
    for (int i = 0; i < count; ++i) {
        // The remainder gives the column and the integer quotient the row: i = 45 stands at x 5.5,
        // z 2.5, and 200 pawns fill ten rows.
        PawnEntity::PawnInitParam param(
            {0.5f + static_cast<float>(i % 20), 0.0f, 0.5f + static_cast<float>(i / 20)});
        param.Property->Name = "Bot" + std::to_string(i + 1);
        GameEntry::Entity().ShowEntity<PawnEntity>(i + 1, AssetUtility::GetEntityAsset("Role"),
                                                   Constant::EntityGroup::Pawn, param);
    }
    host.Frames(4);
    UIPawnTop* form = host.Scene().FindObjectOfType<UIPawnTop>();
    // A partly filled form would give a figure for a smaller crowd, so the run ends with an error
    // before anything is timed.
    if (form == nullptr || static_cast<int>(form->Items().size()) != count) {
        state.SkipWithError("the labels were not made");
        return;
    }
    float drift = 0.0f;
    for (auto _ : state) {
        // Neighbours in a row move in opposite directions, 0.001 units a step. After ten steps
        // drift is 0.1, so pawn 0 is at x 0.49 and pawn 1 at 1.51.
        drift += 0.01f;
        for (int i = 0; i < count; ++i) {
            framework::Entity* entity = GameEntry::Entity().GetEntity(i + 1);
            engine::Transform& t = entity->Handle()->GetTransform();
            t.SetPosition({0.5f + static_cast<float>(i % 20) + (i % 2 ? drift : -drift) * 0.1f,
                           0.0f, 0.5f + static_cast<float>(i / 20)});
        }
        form->FixedUpdate();
    }
    state.counters["labels"] = static_cast<double>(form->Items().size());
}
BENCHMARK(BM_FollowAndDeclutter)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
