#pragma once
// Registers the result screen under "RateShareController", built on the services given (which
// must outlive the registry's screens). GUI thread only.

#include "result/RateShareController.h"

namespace velora::ui {
class ScreenRegistry;
}

namespace velora::result {

void registerResultScreen(ui::ScreenRegistry& registry, ResultServices services);

}  // namespace velora::result
