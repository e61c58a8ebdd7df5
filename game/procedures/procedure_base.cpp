#include "game/procedures/procedure_base.h"

#include "game/services/game_entry.h"

void ProcedureBase::UnloadSceneClear() {
    // During a teardown the services may already be gone, and with them what to clear.
    if (!GameEntry::Ready()) {
        return;
    }
    GameEntry::Sound().StopAllLoadingSounds();
    GameEntry::Sound().StopAllLoadedSounds();
    GameEntry::Entity().HideAllLoadingEntities();
    GameEntry::Entity().HideAllLoadedEntities();
    for (const std::string& scene : GameEntry::Scene().GetLoadedSceneAssetNames()) {
        GameEntry::Scene().UnloadScene(scene);
    }
}
