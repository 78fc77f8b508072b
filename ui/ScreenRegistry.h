#pragma once
// Makes screens by identifier ("VideoEditController", "MusicViewController",
// "RateShareController", ...). The application registers one factory per screen; factories
// capture the services the screen needs, so tests can register screens built on other services.
// GUI thread only.

#include "ui/ViewController.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace velora::ui {

// The identifiers the screens use to make each other.
namespace ScreenId {
inline constexpr char HomeViewController[] = "HomeViewController";
inline constexpr char VideoEditController[] = "VideoEditController";
inline constexpr char MusicViewController[] = "MusicViewController";
inline constexpr char RateShareController[] = "RateShareController";
}  // namespace ScreenId

class ScreenRegistry {
  public:
    using Factory = std::function<std::unique_ptr<ViewController>()>;

    // Registers (or replaces) the factory for `identifier`.
    void registerScreen(const QString& identifier, Factory factory);
    bool contains(const QString& identifier) const { return factories_.contains(identifier); }

    // A new screen, not yet loaded; nullptr when no factory has this identifier.
    std::unique_ptr<ViewController> instantiateViewControllerWithIdentifier(
        const QString& identifier) const;

    // Same, typed: nullptr also when the screen made is not a T.
    template <class T>
    std::unique_ptr<T> instantiate(const QString& identifier) const {
        std::unique_ptr<ViewController> screen =
            instantiateViewControllerWithIdentifier(identifier);
        if (auto* typed = dynamic_cast<T*>(screen.get())) {
            screen.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }

  private:
    QHash<QString, Factory> factories_;
};

}  // namespace velora::ui
