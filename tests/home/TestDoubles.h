#pragma once
// Stand-ins at the platform layer for the home screen's tests: picker sources that record each
// request and let the test pick or cancel, a mail client that records what it is handed, and an
// editor that keeps the clip it was given.

#include "platform/mail/MailHandler.h"
#include "platform/media-input/ImagePickerController.h"
#include "ui/ViewController.h"

#include <QUrl>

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

class RecordingMailHandler : public platform::MailHandler {
  public:
    bool canSendMail() const override { return hasMailClient; }
    bool send(const platform::MailMessage& message) override {
        handed.push_back(message);
        return takesMessages;
    }

    bool hasMailClient = true;
    bool takesMessages = true;
    std::vector<platform::MailMessage> handed;
};

// Registered under "VideoEditController": one editing session's clip fields.
class EditorDouble : public ui::ViewController {
  public:
    explicit EditorDouble(int serialNumber) : serial(serialNumber) {}

    const int serial;  // which of the test's editors this is
    QUrl selectedUrl;
    QUrl speedURL;
    QUrl selectedUrlAtLoad;  // what viewDidLoad saw

  protected:
    void viewDidLoad() override { selectedUrlAtLoad = selectedUrl; }
};

}  // namespace velora::testing
