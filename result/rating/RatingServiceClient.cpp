#include "result/rating/RatingServiceClient.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace velora::rating {
namespace {

// Quiet unless enabled (QT_LOGGING_RULES="velora.rating.debug=true"): the user never hears about
// the rating service, but a developer can see why the popup stayed hidden.
Q_LOGGING_CATEGORY(logRating, "velora.rating", QtWarningMsg)

bool isHttp(const QUrl& url) {
    return url.scheme() == QLatin1String("http");
}

bool isHttps(const QUrl& url) {
    return url.scheme() == QLatin1String("https");
}

int effectivePort(const QUrl& url) {
    return url.port(isHttps(url) ? 443 : 80);
}

// Redirects stay on the service's host; http may become https, never the other way round.
bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (!isRatingServiceUrl(to) || from.host() != to.host()) {
        return false;
    }
    if (from.scheme() == to.scheme()) {
        return effectivePort(from) == effectivePort(to);
    }
    return isHttp(from) && isHttps(to);
}

// True when a whole HTTP answer arrived, whatever its status: failures of the transport (and
// answers cut short) carry no body worth reading.
bool hasCompleteAnswer(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError) {
        return true;
    }
    const bool httpStatusError =
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return httpStatusError && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

const char* describe(RatingServiceFailure failure) {
    switch (failure) {
        case RatingServiceFailure::InvalidUrl:
            return "not an http(s) address";
        case RatingServiceFailure::Transport:
            return "no complete answer";
        case RatingServiceFailure::Timeout:
            return "no answer in time";
        case RatingServiceFailure::TooLarge:
            return "body too large";
        case RatingServiceFailure::RedirectRefused:
            return "redirect refused";
        case RatingServiceFailure::NotAList:
            return "body is not a list of records";
    }
    return "failed";
}

}  // namespace

bool isRatingServiceUrl(const QUrl& url) {
    return url.isValid() && !url.isRelative() && (isHttp(url) || isHttps(url)) &&
           !url.host().isEmpty();
}

// One request in flight: reads the body as it comes, guards it, and ends exactly once.
class RatingServiceClient::Exchange : public QObject {
  public:
    Exchange(QNetworkReply* reply, QUrl url, const RatingServiceLimits& limits,
             Completion completion, QObject* parent)
        : QObject(parent),
          reply_(reply),
          url_(std::move(url)),
          limits_(limits),
          completion_(std::move(completion)) {
        reply->setParent(this);
        reply->setReadBufferSize(limits.maxBodyBytes + 1);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::checkDeclaredSize);
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::readBody);
        connect(reply, &QNetworkReply::redirected, this, &Exchange::checkRedirect);
        connect(reply, &QNetworkReply::finished, this, &Exchange::finish);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this,
                [this] { fail(RatingServiceFailure::Timeout); });
        deadline_.start(limits.timeoutMs);
    }

  private:
    void checkDeclaredSize() {
        const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > limits_.maxBodyBytes) {
            fail(RatingServiceFailure::TooLarge);
        }
    }

    void readBody() {
        body_.append(reply_->read(limits_.maxBodyBytes + 1 - body_.size()));
        if (body_.size() > limits_.maxBodyBytes) {
            fail(RatingServiceFailure::TooLarge);
        }
    }

    void checkRedirect(const QUrl& target) {
        if (++redirects_ > limits_.maxRedirects || !isAllowedRedirect(url_, target)) {
            fail(RatingServiceFailure::RedirectRefused);
            return;
        }
        url_ = target;
        body_.clear();  // the redirect's own body is not the answer
        emit reply_->redirectAllowed();
    }

    void finish() {
        if (done_) {
            return;
        }
        readBody();
        if (done_) {
            return;
        }
        // A redirect that ends the exchange is never the answer, whether the network layer
        // refused to follow it (schemes it cannot follow) or handed it over as the last reply.
        // Nor is a reply without a final status at the end of a redirect chain: under load the
        // network layer has been seen to finish a followed redirect with status 100 and no body.
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool endedInRedirect = status >= 300 && status < 400;
        const bool noFinalAnswerAfterRedirect = redirects_ > 0 && status < 200;
        if (endedInRedirect || noFinalAnswerAfterRedirect) {
            end(RatingServiceFailure::RedirectRefused);
            return;
        }
        if (!hasCompleteAnswer(*reply_)) {
            qCDebug(logRating).noquote() << "rating service:" << reply_->errorString();
            end(RatingServiceFailure::Transport);
            return;
        }
        std::optional<std::vector<iOSRateAppList>> list = decodeRateAppList(body_);
        if (!list) {
            end(RatingServiceFailure::NotAList);
            return;
        }
        end(std::move(*list));
    }

    void fail(RatingServiceFailure failure) {
        if (done_) {
            return;
        }
        reply_->disconnect(this);  // abort() reports finished() at once
        reply_->abort();
        end(failure);
    }

    void end(RatingServiceResult result) {
        if (done_) {
            return;
        }
        done_ = true;
        deadline_.stop();
        if (const auto* failure = std::get_if<RatingServiceFailure>(&result)) {
            qCDebug(logRating) << "rating service:" << describe(*failure);
        }
        deleteLater();
        if (Completion completion = std::exchange(completion_, nullptr)) {
            completion(result);
        }
    }

    QNetworkReply* reply_;
    QUrl url_;
    RatingServiceLimits limits_;
    Completion completion_;
    QTimer deadline_;
    QByteArray body_;
    int redirects_ = 0;
    bool done_ = false;
};

RatingServiceClient::RatingServiceClient(RatingServiceLimits limits, QObject* parent)
    : QObject(parent), limits_(limits), network_(new QNetworkAccessManager(this)) {}

RatingServiceClient::~RatingServiceClient() {
    // Requests in flight go before their network manager does; their completions never run.
    const QList<QObject*> children = this->children();
    for (QObject* child : children) {
        if (child != network_) {
            delete child;
        }
    }
}

void RatingServiceClient::fetch(const QUrl& url, Completion completion) {
    if (!isRatingServiceUrl(url)) {
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            completion(RatingServiceFailure::InvalidUrl);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // The exchange counts redirects itself; the network layer's own limit never comes first.
    request.setMaximumRedirectsAllowed(limits_.maxRedirects + 1);
    new Exchange(network_->get(request), url, limits_, std::move(completion), this);
}

}  // namespace velora::rating
