/*
 * Answers the reachability question in two stages. Qt's network information is asked first, and
 * its answer is a three-way one: yes, no or cannot tell. Only in the last case are the kernel's
 * route tables read, IPv4 before IPv6, looking for a default route whose flags and interface pass
 * the checks. Nothing is cached here, so the tables are read afresh whenever the route check runs.
 */
#include "result/rating/NetworkReachability.h"

#include <QDir>
#include <QFile>
#include <QNetworkInformation>

#include <algorithm>
#include <optional>

namespace velora::rating {
namespace {

// Route flags (linux/route.h) and interface flags (linux/if.h).
constexpr unsigned routeUp = 0x0001;
constexpr unsigned routeReject = 0x0200;
constexpr unsigned interfaceUp = 0x1;
constexpr unsigned interfaceRunning = 0x40;

// Splits a table into rows of fields. A file that can't be opened gives no rows, which callers
// treat like a table without a default route.
QList<QByteArrayList> readTable(const QString& path) {
    QFile file(path);
    QList<QByteArrayList> rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return rows;
    }
    // Kernel tables are small; the cap keeps a strange file from being read whole.
    constexpr qint64 maxTableBytes = 1 << 20;
    const QList<QByteArray> lines = file.read(maxTableBytes).split('\n');
    for (const QByteArray& line : lines) {
        // Collapsing tabs and padding to single spaces makes field positions match the columns. A
        // blank line, such as the one after the last newline, splits into one empty field and is
        // dropped below.
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() > 1) {
            rows.append(fields);
        }
    }
    return rows;
}

bool isHexZero(const QByteArray& field) {
    bool ok = false;
    const qulonglong value = field.toULongLong(&ok, 16);
    if (ok) {
        return value == 0;
    }
    // Wider than 64 bits (IPv6 addresses): zero when every digit is.
    return !field.isEmpty() &&
           std::all_of(field.begin(), field.end(), [](char digit) { return digit == '0'; });
}

// Nothing for text that isn't hexadecimal or overflows, so that a bad field isn't taken for flags
// of zero.
std::optional<unsigned> hexNumber(const QByteArray& field) {
    bool ok = false;
    const unsigned value = field.toUInt(&ok, 16);
    return ok ? std::optional<unsigned>(value) : std::nullopt;
}

bool interfaceIsUsable(const NetworkFiles& files, const QByteArray& name) {
    // The name becomes part of a path, so a slash or a leading dot, as in "..", is refused before
    // it can lead out of the interfaces directory.
    if (name.isEmpty() || name == "lo" || name.contains('/') || name.startsWith('.')) {
        return false;
    }
    QFile flagsFile(QDir(files.interfaces).filePath(QString::fromLatin1(name) + "/flags"));
    if (!flagsFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QByteArray text = flagsFile.read(64).trimmed();
    if (text.startsWith("0x")) {
        text = text.mid(2);
    }
    const std::optional<unsigned> flags = hexNumber(text);
    return flags && (*flags & interfaceUp) != 0 && (*flags & interfaceRunning) != 0;
}

// Cheap flag tests come first, so the interface's file is opened only for routes that pass them.
// Flags 0003 pass; 0201 has the reject bit and fails.
bool usableRoute(const NetworkFiles& files, const QByteArray& interfaceName, unsigned flags) {
    return (flags & routeUp) != 0 && (flags & routeReject) == 0 &&
           interfaceIsUsable(files, interfaceName);
}

// /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool hasIpv4DefaultRoute(const NetworkFiles& files) {
    const QList<QByteArrayList> rows = readTable(files.ipv4Routes);
    return std::any_of(rows.begin(), rows.end(), [&](const QByteArrayList& row) {
        // The length test must come first: it guards the reads up to field 7.
        if (row.size() < 8 || row.at(0) == "Iface") {
            return false;
        }
        const std::optional<unsigned> flags = hexNumber(row.at(3));
        return isHexZero(row.at(1)) && isHexZero(row.at(7)) && flags &&
               usableRoute(files, row.at(0), *flags);
    });
}

// /proc/net/ipv6_route: destination, prefix length, source, source prefix length, next hop,
// metric, reference count, use count, flags, interface.
bool hasIpv6DefaultRoute(const NetworkFiles& files) {
    const QList<QByteArrayList> rows = readTable(files.ipv6Routes);
    return std::any_of(rows.begin(), rows.end(), [&](const QByteArrayList& row) {
        if (row.size() < 10) {
            return false;
        }
        const std::optional<unsigned> flags = hexNumber(row.at(8));
        return isHexZero(row.at(0)) && isHexZero(row.at(1)) && flags &&
               usableRoute(files, row.at(9), *flags);
    });
}

// What Qt's network information says, when a backend loads and can tell.
std::optional<bool> reachabilityFromQt() {
    // Loads a backend only when none is there yet; later calls reuse the loaded one.
    if (QNetworkInformation::instance() == nullptr &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return std::nullopt;
    }
    const QNetworkInformation* information = QNetworkInformation::instance();
    // A backend already loaded for another feature may not support reachability.
    if (information == nullptr ||
        !information->supports(QNetworkInformation::Feature::Reachability)) {
        return std::nullopt;
    }
    switch (information->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            return true;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Disconnected:
            return false;
        // Unknown must not count as offline: it leaves the switch, and the empty result sends the
        // caller to the route check.
        case QNetworkInformation::Reachability::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

bool hasUsableDefaultRoute(const NetworkFiles& files) {
    return hasIpv4DefaultRoute(files) || hasIpv6DefaultRoute(files);
}

bool isNetworkReachable() {
    // This tests whether there is an answer, not what it is: a definite "no" is returned without
    // consulting the routes.
    if (const std::optional<bool> reachable = reachabilityFromQt()) {
        return *reachable;
    }
    return hasUsableDefaultRoute();
}

}  // namespace velora::rating
