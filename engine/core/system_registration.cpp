/*
 * Removes the system once; clearing app_ makes later calls do nothing.
 */
#include "engine/core/system_registration.h"

#include "engine/core/application.h"

namespace engine {

void SystemRegistration::Reset() {
    if (app_)
        app_->RemoveSystem(id_);
    app_ = nullptr;
}

}  // namespace engine
