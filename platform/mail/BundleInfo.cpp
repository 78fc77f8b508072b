/*
 * Gathers the plain values a feedback e-mail quotes: the application's name and version from build
 * constants, and the machine's from Qt and the os-release file. The dictionary and the device are
 * built afresh on each call and share no state. Dictionary entries are read through infoString,
 * which turns a missing or mistyped one into nothing and so leaves the replacement text to the
 * caller.
 */
#include "platform/mail/BundleInfo.h"

#include "BuildInfo.h"

#include <QFile>
#include <QHash>
#include <QSysInfo>

namespace velora::platform {
namespace {

// KEY=value lines of an os-release file, quotes removed.
QHash<QString, QString> readOsRelease() {
    QHash<QString, QString> fields;
    // The first file that opens is the only one read: the second path is a fallback, and the two
    // are not merged.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // An '=' at index 0 would give an empty key, so such a line is skipped like one with
            // no '=' at all.
            if (line.startsWith(QLatin1Char('#')) || equals <= 0) {
                continue;
            }
            QString value = line.mid(equals + 1);
            // The size check keeps a lone quote from being taken as its own closing quote. A
            // quoted "12" becomes 12.
            if (value.size() >= 2 &&
                (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                value.back() == value.front()) {
                value = value.mid(1, value.size() - 2);
            }
            fields.insert(line.left(equals), value);
        }
        break;
    }
    return fields;
}

}  // namespace

InfoDictionary mainBundleInfoDictionary() {
    return {
        {InfoKey::CFBundleDisplayName, QString::fromLatin1(build::displayName)},
        {InfoKey::CFBundleShortVersionString, QString::fromLatin1(build::shortVersion)},
        {InfoKey::CFBundleVersion, QString::fromLatin1(build::buildNumber)},
    };
}

std::optional<QString> infoString(const InfoDictionary& info, const char* key) {
    const QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

DeviceInfo DeviceInfo::current() {
    const QHash<QString, QString> release = readOsRelease();
    DeviceInfo device;
    device.name = QSysInfo::machineHostName();
    // Each field falls back alone: a release file without VERSION_ID gives its NAME beside the
    // kernel's version.
    device.systemName = release.value(QStringLiteral("NAME"), QSysInfo::kernelType());
    device.systemVersion = release.value(QStringLiteral("VERSION_ID"), QSysInfo::kernelVersion());
    return device;
}

}  // namespace velora::platform
