#pragma once
// Whether the network can be reached right now without first setting up a connection: Qt's
// network information where one of its backends loads, otherwise the system's default route and
// the state of the interface it goes through. GUI thread (Qt's network information lives there).

#include <QString>

namespace velora::rating {

// The kernel files the route check reads; tests point them at files of their own.
struct NetworkFiles {
    QString ipv4Routes = QStringLiteral("/proc/net/route");
    QString ipv6Routes = QStringLiteral("/proc/net/ipv6_route");
    QString interfaces = QStringLiteral("/sys/class/net");  // <interface>/flags
};

// True when there is a default route (IPv4 or IPv6, not through the loopback interface, not a
// reject route) whose interface is administratively up and running.
bool hasUsableDefaultRoute(const NetworkFiles& files = {});

// Reachable and no connection required. Asks Qt's network information first; when no backend
// loads or it cannot tell, falls back to hasUsableDefaultRoute().
bool isNetworkReachable();

}  // namespace velora::rating
