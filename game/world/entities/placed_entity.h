#pragma once

#include <any>
#include <memory>

#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/base/type_name.h"
#include "framework/entity/entity_logic.h"

// The show parameters of an entity that stands on one spot with a fresh record of its kind.
template <class Record>
struct PlacedInitParam {
    explicit PlacedInitParam(const engine::Vector3& pos)
        : Pos(pos), Property(std::make_shared<Record>()) {}
    engine::Vector3 Pos;
    std::shared_ptr<Record> Property;
};

// An entity that stands where it was shown and keeps its record (bombs, props).
template <class Derived, class Record>
class PlacedEntity : public framework::EntityLogic {
public:
    using InitParam = PlacedInitParam<Record>;

    std::shared_ptr<Record> Property;

    void OnShow(const std::any& userData) override { Place(userData); }

protected:
    // Stands the entity where its parameters say and takes their record; false (logged) when
    // the show came without them.
    bool Place(const std::any& userData) {
        const auto* param = std::any_cast<InitParam>(&userData);
        if (param == nullptr || param->Property == nullptr) {
            spdlog::error("{} shown without an InitParam", framework::TypeName<Derived>());
            return false;
        }
        GetGameObject().GetTransform().SetPosition(param->Pos);
        Property = param->Property;
        return true;
    }
};
