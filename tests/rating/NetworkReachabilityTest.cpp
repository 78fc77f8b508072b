// The route check behind isNetworkReachable(): a usable default route needs an up and running
// interface other than the loopback, on IPv4 or IPv6. Read from made-up kernel tables.

#include "result/rating/NetworkReachability.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velora::rating {
namespace {

// The IPv4 table starts with a title line, which write() puts before every case's routes, even
// when there are none.
constexpr char ipv4Header[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Default route through eth0 (up, gateway), and the local network of eth0.
constexpr char ipv4Default[] =
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The destination is not zero and there is no gateway, so this route reaches only the local
// network.
constexpr char ipv4LocalOnly[] = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// Differs from the default route above only in its flags: 0002 keeps the gateway bit but lacks the
// up bit, 0001.
constexpr char ipv4DefaultNotUp[] = "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
// An all-zero IPv6 address as 32 hex digits; with prefix length 00 it stands for the default
// destination.
constexpr char ipv6Zero[] = "00000000000000000000000000000000";
// IPv6 default route through wlan0, and the kernel's reject route on lo.
const QByteArray ipv6Default = QByteArray(ipv6Zero) + " 00 " + ipv6Zero + " 00 " +
                               "fe800000000000000000000000000001 00000400 00000001 00000000 " +
                               "00000003     wlan0\n";
// Its destination is also all zeros, so the destination alone cannot tell it from a real default
// route. The flags, 00200200, lack the up bit, and the interface is lo.
const QByteArray ipv6Reject = QByteArray(ipv6Zero) + " 00 " + ipv6Zero + " 00 " + ipv6Zero +
                              " ffffffff 00000001 00000000 00200200       lo\n";

constexpr char upRunning[] = "0x1043\n";  // up, broadcast, multicast, running
// Lacks the running bit, 0x40, that 0x1043 has: the interface is switched on but has no link.
constexpr char upNoCarrier[] = "0x1003\n";
// Lacks the up bit, 0x1, as well.
constexpr char down[] = "0x1002\n";

// One made-up machine: its two route tables, the flags of its interfaces and the answer expected
// for it.
struct RouteCase {
    const char* what;
    QByteArray ipv4;
    QByteArray ipv6;
    QByteArray eth0Flags;   // empty: no such interface
    QByteArray wlan0Flags;  // empty: no such interface
    bool expected;
};

class NetworkReachabilityTest : public ::testing::Test {
  protected:
    // Lays the case out as files in the temporary folder and returns their paths, so the check
    // reads them in place of the real system's tables.
    NetworkFiles write(const RouteCase& each) {
        const QDir root(dir_.path());
        root.mkpath(QStringLiteral("net"));
        writeFile(root.filePath(QStringLiteral("route")), ipv4Header + each.ipv4);
        writeFile(root.filePath(QStringLiteral("ipv6_route")), each.ipv6);
        // The cases of a test share one folder, so interfaces left by the previous case must go;
        // otherwise the case with eth0 gone would still find it.
        QDir(root.filePath(QStringLiteral("net"))).removeRecursively();
        // lo is written for every case, up and running, so a refusal never comes from a missing
        // loopback.
        for (const auto& [name, flags] :
             {std::pair{"eth0", each.eth0Flags}, std::pair{"wlan0", each.wlan0Flags},
              std::pair{"lo", QByteArray(upRunning)}}) {
            if (!flags.isEmpty()) {
                root.mkpath(QStringLiteral("net/%1").arg(QLatin1String(name)));
                writeFile(root.filePath(QStringLiteral("net/%1/flags").arg(QLatin1String(name))),
                          flags);
            }
        }
        return {root.filePath(QStringLiteral("route")), root.filePath(QStringLiteral("ipv6_route")),
                root.filePath(QStringLiteral("net"))};
    }

  private:
    // Returns void because ASSERT_TRUE can only be used in such functions. A failure ends this
    // function alone, and write() carries on.
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir_;
};

TEST_F(NetworkReachabilityTest, NeedsADefaultRouteThroughAnUsableInterface) {
    // The IPv4 rows start from a working machine and spoil the interface or the route. The IPv6
    // rows leave eth0 out, so the result hangs on wlan0. The last two rows have both interfaces
    // running, which shows that interfaces without a valid route are not enough.
    const RouteCase cases[] = {
        {"IPv4 default route, eth0 up and running", ipv4Default, {}, upRunning, {}, true},
        {"IPv4 default route, eth0 without carrier", ipv4Default, {}, upNoCarrier, {}, false},
        {"IPv4 default route, eth0 down", ipv4Default, {}, down, {}, false},
        {"IPv4 default route, eth0 gone", ipv4Default, {}, {}, {}, false},
        {"IPv4 default route not up", ipv4DefaultNotUp, {}, upRunning, {}, false},
        {"local network only", ipv4LocalOnly, {}, upRunning, {}, false},
        {"IPv6 default route, wlan0 running", {}, ipv6Default, {}, upRunning, true},
        {"IPv6 default route, wlan0 down", {}, ipv6Default, {}, down, false},
        {"IPv6 reject route on lo only", {}, ipv6Reject, {}, {}, false},
        {"no routes", {}, {}, upRunning, upRunning, false},
        {"garbage tables", "eth0 zz 00 ff\n", "nonsense\n", upRunning, upRunning, false},
    };
    for (const RouteCase& each : cases) {
        EXPECT_EQ(hasUsableDefaultRoute(write(each)), each.expected) << each.what;
    }
}

// Unreadable tables must give false, the same as empty ones.
TEST_F(NetworkReachabilityTest, MissingTablesMeanNoRoute) {
    EXPECT_FALSE(hasUsableDefaultRoute({QStringLiteral("/nonexistent/route"),
                                        QStringLiteral("/nonexistent/ipv6_route"),
                                        QStringLiteral("/nonexistent/net")}));
}

}  // namespace
}  // namespace velora::rating
