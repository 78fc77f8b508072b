/*
 * Keeps one factory per identifier and runs the matching one for each request.
 */
#include "ui/ScreenRegistry.h"

#include "ui/ViewController.h"

namespace velora::ui {

void ScreenRegistry::registerScreen(const QString& identifier, Factory factory) {
    factories_.insert(identifier, std::move(factory));
}

std::unique_ptr<ViewController> ScreenRegistry::instantiateViewControllerWithIdentifier(
    const QString& identifier) const {
    const auto found = factories_.constFind(identifier);
    // Calling an empty std::function would throw, so an empty factory counts as not registered.
    if (found == factories_.constEnd() || !*found) {
        return nullptr;
    }
    return (*found)();
}

}  // namespace velora::ui
