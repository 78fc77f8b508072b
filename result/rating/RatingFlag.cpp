#include "result/rating/RatingFlag.h"

namespace velora::rating {
namespace {

constexpr char isRateKey[] = "isRate";

}  // namespace

RatingFlag::RatingFlag(const QString& settingsFilePath)
    : settings_(settingsFilePath, QSettings::IniFormat) {}

bool RatingFlag::isRate() {
    if (!isRate_) {
        refresh();
    }
    return *isRate_;
}

void RatingFlag::refresh() {
    isRate_ = storedIsRate();
}

void RatingFlag::setIsRate() {
    settings_.setValue(isRateKey, true);
    settings_.sync();
}

bool RatingFlag::storedIsRate() const {
    settings_.sync();  // picks up what another settings object wrote to the file
    return settings_.value(isRateKey, false).toBool();
}

}  // namespace velora::rating
