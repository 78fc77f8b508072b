#pragma once
// A desktop for tests: remembers what Velora asked it to open or reveal instead of starting
// programs, and says whether a mail client is there as the test decides.

#include "platform/services/Desktop.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace velora::testing {

struct DesktopRecord {
    QList<QUrl> opened;
    QList<QString> revealed;
    bool hasMailHandler = true;
    bool canReveal = true;
};

// The record is shared so that it outlives copies of the Desktop.
inline platform::Desktop recordingDesktop(const std::shared_ptr<DesktopRecord>& record) {
    return {[record](const QUrl& url) {
                record->opened.append(url);
                return true;
            },
            [record](const QString& path) {
                if (record->canReveal) {
                    record->revealed.append(path);
                }
                return record->canReveal;
            },
            [record] { return record->hasMailHandler; }};
}

}  // namespace velora::testing
