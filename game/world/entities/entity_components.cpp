/*
 * Registers ParticleEffect and SkillObject under the names templates use and binds the JSON fields
 * of ParticleEffect to its members. The sound list has a reader of its own, which throws
 * engine::FieldError on malformed input.
 */
#include "game/world/entities/entity_components.h"

#include <nlohmann/json.hpp>

#include "engine/asset/component_type_builder.h"
#include "engine/asset/field_reader.h"
#include "game/world/entities/particle_effect.h"
#include "game/world/entities/skill_object.h"

namespace {

// [{"source": "Path/From/Effect", "delay": 0.25}, ...]
std::vector<AudioWithDelay> ReadSoundList(const nlohmann::json& j) {
    if (!j.is_array()) {
        throw engine::FieldError("expected a list of {\"source\", \"delay\"}");
    }
    // The list is returned only once every item has been read, so a bad item leaves the effect's
    // soundList untouched instead of half filled.
    std::vector<AudioWithDelay> list;
    for (const nlohmann::json& item : j) {
        if (!item.is_object() || !item.contains("source")) {
            throw engine::FieldError("expected {\"source\": path, \"delay\": seconds}");
        }
        AudioWithDelay sound;
        sound.SourcePath = engine::FieldReader<std::string>::Read(item.at("source"));
        // The delay is optional; without it DelayTime keeps the default that AudioWithDelay gives
        // it.
        if (item.contains("delay")) {
            sound.DelayTime = engine::FieldReader<float>::Read(item.at("delay"));
        }
        list.push_back(std::move(sound));
    }
    return list;
}

}  // namespace

void RegisterGameEntityComponents(engine::ComponentRegistry& registry) {
    registry.Register<ParticleEffect>("ParticleEffect")
        .Field("dontDestroy", &ParticleEffect::dontDestroy)
        .Field("particle", &ParticleEffect::particlePath)
        .Field("soundList", [](ParticleEffect& effect, const nlohmann::json& j) {
            effect.soundList = ReadSoundList(j);
        });
    registry.Register<SkillObject>("SkillObject");
}
