#pragma once
// Asks the rating service for its list: one GET of its address, body only, strictly decoded, with
// an overall time limit, a cap on the body's size and no redirect to another host. A slow, failing
// or hostile service only ever yields a failure. GUI thread only; never blocks it.

#include "result/rating/RateAppList.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace velora::rating {

enum class RatingServiceFailure {
    InvalidUrl,       // not an http or https address with a host
    Transport,        // no complete answer: refused, reset, TLS, protocol or DNS failure
    Timeout,          // no complete answer within the time limit
    TooLarge,         // the body grew past the cap
    RedirectRefused,  // sent to another host or scheme, from https to http, or too often
    NotAList,         // the body is not a list of well-formed records
};

using RatingServiceResult = std::variant<std::vector<iOSRateAppList>, RatingServiceFailure>;

struct RatingServiceLimits {
    int timeoutMs = 10'000;           // the whole exchange, from the request to the last byte
    qint64 maxBodyBytes = 64 * 1024;  // the list is a few hundred bytes
    int maxRedirects = 3;             // on the same host only
};

// True for an absolute http or https URL with a host: the only addresses the client asks.
bool isRatingServiceUrl(const QUrl& url);

class RatingServiceClient : public QObject {
    Q_OBJECT

  public:
    using Completion = std::function<void(const RatingServiceResult& result)>;

    explicit RatingServiceClient(RatingServiceLimits limits = {}, QObject* parent = nullptr);
    ~RatingServiceClient() override;

    // Starts the GET of `url` and returns at once. `completion` runs exactly once, later, on the
    // GUI thread, unless the client is destroyed first (which cancels the request).
    void fetch(const QUrl& url, Completion completion);

  private:
    class Exchange;

    RatingServiceLimits limits_;
    QNetworkAccessManager* network_;
};

}  // namespace velora::rating
