#pragma once

#include <any>

#include "engine/core/scheduler.h"
#include "engine/math/math.h"
#include "framework/entity/entity_logic.h"

// One cell of a blast, shown by the client alone for a moment.
class ExplosionEntity final : public framework::EntityLogic {
public:
    static constexpr float kLifetime = 0.5f;

    struct InitParam {
        engine::Vector3 Pos;
    };

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void DelayHide();

private:
    engine::TimerId hideTimer{};
};
