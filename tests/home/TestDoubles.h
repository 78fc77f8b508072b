#pragma once
// Stand-ins at the platform layer for the home screen's tests: picker sources that record each
// request and let the test pick or cancel, and a desktop that records the links it is asked to
// open (web pages, mailto:) with or without a mail client.

#include "platform/media-input/ImagePickerController.h"
#include "platform/services/Desktop.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

namespace velora::testing {

class RecordingMediaSources : public platform::MediaSources {
  public:
    bool open(const platform::PickerRequest& request, ui::ViewController& /*presenter*/,
              bool /*animated*/, Finished finished) override {
        requests.push_back(request);
        finished_ = std::move(finished);
        isOpen = true;
        return true;
    }
    void close(bool /*animated*/, std::function<void()> completion) override {
        isOpen = false;
        ++closeCount;
        if (completion) {
            completion();
        }
    }

    // The user picks (or the camera records) the movie at `url`.
    void pick(const QUrl& url) {
        Finished finished = std::exchange(finished_, {});
        finished(platform::MediaInfo{QString::fromLatin1(platform::kUTTypeMovie), url});
    }
    void cancel() {
        Finished finished = std::exchange(finished_, {});
        finished(std::nullopt);
    }

    std::vector<platform::PickerRequest> requests;
    bool isOpen = false;
    int closeCount = 0;

  private:
    Finished finished_;
};

struct DesktopLinks {
    QList<QUrl> opened;
    bool hasMailHandler = true;  // "can send mail"
    bool opens = true;           // whether the handler takes what it is given
};

// A desktop that opens nothing, only records; shared so that it outlives copies.
inline platform::Desktop linkRecordingDesktop(const std::shared_ptr<DesktopLinks>& links) {
    return {[links](const QUrl& url) {
                links->opened.append(url);
                return links->opens;
            },
            [](const QString&) { return false; }, [links] { return links->hasMailHandler; }};
}

}  // namespace velora::testing
