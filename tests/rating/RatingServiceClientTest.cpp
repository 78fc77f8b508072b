// The rating-service client over a real loopback connection: a good list arrives decoded, and a
// slow, failing or hostile service ends in a failure, never a list, while the GUI thread keeps
// running.

#include "LoopbackRatingServer.h"
#include "result/rating/RatingServiceClient.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace velora::rating {

// Lets GoogleTest print a failure as its number. The test library finds it through the enum's
// namespace, so it has to stay in velora::rating and outside the unnamed namespace below.
void PrintTo(RatingServiceFailure failure, std::ostream* out) {
    *out << "RatingServiceFailure(" << static_cast<int>(failure) << ')';
}

namespace {

using testing::LoopbackRatingServer;
using testing::LoopbackResponse;
using Kind = LoopbackResponse::Kind;

constexpr char goodList[] = R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])";
// Small values keep the timeout cases quick and the oversized bodies cheap. Several cases are
// computed from these fields, so they follow when a limit changes.
constexpr RatingServiceLimits testLimits{
    .timeoutMs = 1500, .maxBodyBytes = 4096, .maxRedirects = 3};

// A valid list padded with blanks to exactly `size` bytes.
QByteArray paddedList(qsizetype size) {
    // JSON allows blanks after the closing bracket, so the padding changes the size and nothing
    // else. The list itself takes 53 bytes, so a size of 4096 adds 4043 blanks; the size asked for
    // must not be below 53.
    QByteArray body(goodList);
    return body + QByteArray(size - body.size(), ' ');
}

// A body of `size` blanks, deflated (zlib stream, as "Content-Encoding: deflate" carries it).
QByteArray deflatedBlanks(qsizetype size) {
    return qCompress(QByteArray(size, ' '), 9).mid(4);  // qCompress prefixes the length
}

// GoogleTest builds a new object per test, so each test starts with its own server and an empty
// request log.
class RatingServiceClientTest : public ::testing::Test {
  protected:
    // Fetches `url` and waits for the completion; the call itself must return first.
    std::optional<RatingServiceResult> fetch(const QUrl& url,
                                             const RatingServiceLimits& limits = testLimits) {
        // The client lives for one call, so no request carries over into the next case.
        RatingServiceClient client(limits);
        std::optional<RatingServiceResult> result;
        int completions = 0;
        client.fetch(url, [&](const RatingServiceResult& answer) {
            result = answer;
            ++completions;
        });
        // Holds for refused addresses too: even when nothing is sent, the completion has to come
        // later through the event loop and not from inside fetch().
        EXPECT_FALSE(result.has_value()) << "fetch() returned before the answer";
        // The GUI thread keeps serving other work while the request runs.
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        // Far longer than the 1500 ms limit, so running out here means that the completion did not
        // come at all.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
        EXPECT_TRUE(timerRan);
        QTest::qWait(20);  // a second completion would arrive here
        EXPECT_EQ(completions, 1);
        return result;
    }

    LoopbackRatingServer server_;
};

TEST_F(RatingServiceClientTest, AGoodListArrivesDecoded) {
    ASSERT_TRUE(server_.isListening());
    server_.serveJson(QStringLiteral("/ratingapi.php"), goodList);
    const auto result = fetch(server_.url(QStringLiteral("/ratingapi.php")));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<std::vector<iOSRateAppList>>(*result));
    // Compares whole records, so app name, account and isCheck must all survive the decoding. The
    // table test further down checks just the number of records.
    EXPECT_EQ(std::get<std::vector<iOSRateAppList>>(*result),
              (std::vector<iOSRateAppList>{{"Velora", "QZ", 1}}));
    EXPECT_EQ(server_.requestedPaths(), QStringList{QStringLiteral("/ratingapi.php")});
}

// One answer of the service and what the client must make of it.
struct AnswerCase {
    const char* what;
    LoopbackResponse response;
    std::optional<RatingServiceFailure> failure;  // nothing: the good list arrives
};

TEST_F(RatingServiceClientTest, OnlyACompleteWellFormedBodyWithinTheLimitsIsAnswer) {
    const QString path = QStringLiteral("/ratingapi.php");
    const QString elsewhere = QStringLiteral("/elsewhere.php");
    server_.serveJson(elsewhere, goodList);
    const QByteArray sameHost = server_.url(elsewhere).toEncoded();
    // Leads to the same path as sameHost and differs in the host, so the host alone decides
    // between following and refusing.
    const QByteArray otherHost = server_.urlByName(elsewhere).toEncoded();
    // Points back at the path under test, so every followed redirect brings the next one until the
    // limit of 3 ends it.
    const QByteArray loop = server_.url(path).toEncoded();
    // Small on the wire (under the cap, so its declared length passes), large once inflated.
    const QByteArray bomb = deflatedBlanks(3 * 1024 * 1024);
    // A larger body would already be refused for its size on the wire, and the case would no
    // longer test inflation. Inflated it is 3145728 bytes, 768 times the cap.
    ASSERT_LT(bomb.size(), testLimits.maxBodyBytes);
    // The cap is inclusive: 4096 bytes pass and 4097 fail. Headers that never end bring no body to
    // measure, so the time limit stops them instead. The late answer comes after 2500 ms, 1000 ms
    // past the limit. A status of 500 with a good body still counts as an answer.
    const AnswerCase cases[] = {
        {"a body exactly at the cap",
         LoopbackResponse::withBody(paddedList(testLimits.maxBodyBytes)), std::nullopt},
        {"the status is not looked at", LoopbackResponse::withBody(goodList, 500), std::nullopt},
        {"a redirect on the same host is followed", LoopbackResponse::redirect(302, sameHost),
         std::nullopt},
        {"a body one byte over the cap",
         LoopbackResponse::withBody(paddedList(testLimits.maxBodyBytes + 1)),
         RatingServiceFailure::TooLarge},
        {"a body that never ends", LoopbackResponse::of(Kind::Endless),
         RatingServiceFailure::TooLarge},
        {"headers that never end", LoopbackResponse::of(Kind::EndlessHeaders),
         RatingServiceFailure::Timeout},
        {"a small deflated body that inflates past the cap", LoopbackResponse::deflate(bomb),
         RatingServiceFailure::TooLarge},
        {"no answer", LoopbackResponse::of(Kind::Silent), RatingServiceFailure::Timeout},
        {"an answer after the time limit",
         LoopbackResponse::late(goodList, testLimits.timeoutMs + 1000),
         RatingServiceFailure::Timeout},
        {"a redirect to another host", LoopbackResponse::redirect(302, otherHost),
         RatingServiceFailure::RedirectRefused},
        {"a redirect to another scheme",
         LoopbackResponse::redirect(301, "ftp://127.0.0.1/ratingapi.php"),
         RatingServiceFailure::RedirectRefused},
        {"a redirect to itself, over and over", LoopbackResponse::redirect(302, loop),
         RatingServiceFailure::RedirectRefused},
        {"a body cut short", LoopbackResponse::of(Kind::CutShort, goodList),
         RatingServiceFailure::Transport},
        {"HTML", LoopbackResponse::withBody("<html><body>Service moved</body></html>"),
         RatingServiceFailure::NotAList},
        {"an empty body", {}, RatingServiceFailure::NotAList},
        {"a record with a string isCheck",
         LoopbackResponse::withBody(R"([{"appName":"Velora","accountName":"QZ","isCheck":"1"}])"),
         RatingServiceFailure::NotAList},
    };
    for (const AnswerCase& each : cases) {
        // Replaces the previous case's answer on the same path, so the URL to fetch stays the
        // same.
        server_.serve(path, each.response);
        const auto result = fetch(server_.url(path));
        ASSERT_TRUE(result.has_value()) << each.what;
        if (each.failure) {
            // Checked first because std::get throws when the variant holds the other type, which
            // would end the whole table instead of naming the failed case.
            ASSERT_TRUE(std::holds_alternative<RatingServiceFailure>(*result)) << each.what;
            EXPECT_EQ(std::get<RatingServiceFailure>(*result), *each.failure) << each.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::vector<iOSRateAppList>>(*result)) << each.what;
            EXPECT_EQ(std::get<std::vector<iOSRateAppList>>(*result).size(), 1u) << each.what;
        }
    }
    // The refused redirect's target was never asked; the followed one was, once.
    EXPECT_EQ(server_.requestedPaths().count(elsewhere), 1);
}

TEST_F(RatingServiceClientTest, AClosedPortIsATransportFailure) {
    QTcpServer probe;
    // Without a port argument the system picks a free one. Closing the probe leaves a number on
    // which nothing listens any more, so the connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    const auto result =
        fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/ratingapi.php").arg(closedPort)));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<RatingServiceFailure>(*result));
    EXPECT_EQ(std::get<RatingServiceFailure>(*result), RatingServiceFailure::Transport);
}

TEST_F(RatingServiceClientTest, AsksOnlyHttpAddresses) {
    // Covers an empty and a relative address, schemes that Qt could read from disk, resources or
    // the address itself, and an http address without a host.
    for (const char* address : {"", "ratingapi.php", "file:///etc/passwd", "ftp://127.0.0.1/list",
                                "data:application/json,[]", "qrc:/list.json", "http://"}) {
        EXPECT_FALSE(isRatingServiceUrl(QUrl(QString::fromLatin1(address)))) << address;
        // Asks the client as well as the predicate: it must turn down the same addresses by
        // itself, and still complete exactly once.
        const auto result = fetch(QUrl(QString::fromLatin1(address)));
        ASSERT_TRUE(result.has_value()) << address;
        ASSERT_TRUE(std::holds_alternative<RatingServiceFailure>(*result)) << address;
        EXPECT_EQ(std::get<RatingServiceFailure>(*result), RatingServiceFailure::InvalidUrl);
    }
    // The counterpart to the loop: a predicate that refused everything would fail here. The
    // address is checked but not fetched.
    EXPECT_TRUE(isRatingServiceUrl(QUrl(QStringLiteral("https://velora.example/ratingapi.php"))));
    EXPECT_TRUE(server_.requestedPaths().isEmpty());
}

TEST_F(RatingServiceClientTest, ADestroyedClientNeverCompletes) {
    // A silent service keeps the request open, so the client is destroyed in the middle of it.
    server_.serve(QStringLiteral("/ratingapi.php"), LoopbackResponse::of(Kind::Silent));
    // Declared outside the inner scope, because the callback refers to it and a wrong late
    // completion must still find it alive.
    bool completed = false;
    {
        RatingServiceClient client(testLimits);
        client.fetch(server_.url(QStringLiteral("/ratingapi.php")),
                     [&](const RatingServiceResult&) { completed = true; });
        // Waits until the request has reached the server. Otherwise the client could be gone
        // before anything was sent, and the test would show nothing about a running request.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server_.requestedPaths().isEmpty(); }, 10'000));
    }
    QTest::qWait(testLimits.timeoutMs + 200);  // past the time limit it would have had
    EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace velora::rating
