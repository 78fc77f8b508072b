/*
 * Gives the registry a factory that holds its own copy of the services and builds a new controller
 * per call.
 */
#include "result/ResultScreen.h"

#include "ui/ScreenRegistry.h"

namespace velora::result {

void registerResultScreen(ui::ScreenRegistry& registry, ResultServices services) {
    registry.registerScreen(QString::fromLatin1(ui::ScreenId::RateShareController),
                            [services] { return std::make_unique<RateShareController>(services); });
}

}  // namespace velora::result
