#pragma once
// The application's information dictionary and the device it runs on, as the feedback e-mail
// reads them. Both are plain values, so callers (and tests) can hand in others. Any thread.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace velora::platform {

// Keys of the information dictionary. A key may be missing, or hold something other than a
// string; readers treat both as missing.
namespace InfoKey {
inline constexpr char CFBundleDisplayName[] = "CFBundleDisplayName";
inline constexpr char CFBundleShortVersionString[] = "CFBundleShortVersionString";
inline constexpr char CFBundleVersion[] = "CFBundleVersion";
}  // namespace InfoKey

using InfoDictionary = QVariantMap;

// Velora's own: display name "Velora", the version and build number it was built with.
InfoDictionary mainBundleInfoDictionary();

// The string under `key`; nothing when the key is missing or its value is not a string.
std::optional<QString> infoString(const InfoDictionary& info, const char* key);

struct DeviceInfo {
    QString name;           // the host name
    QString systemName;     // "Debian GNU/Linux"
    QString systemVersion;  // "12"

    // This machine: host name, and the system's NAME and VERSION_ID from os-release (the
    // kernel's name and version where there is no os-release).
    static DeviceInfo current();
};

}  // namespace velora::platform
