#pragma once
// The persistent "isRate" flag (the user went to the review request, or finished a feedback mail
// from the result screen) and the in-memory copy the rating decision reads, refreshed at each
// result screen's load. GUI thread only.

#include <QSettings>
#include <QString>

#include <optional>

namespace velora::rating {

class RatingFlag {
  public:
    // Reads and writes the key "isRate" of the settings file `settingsFilePath` (INI).
    explicit RatingFlag(const QString& settingsFilePath);

    // The in-memory copy: read from the settings file when first used, then only by refresh().
    bool isRate();
    // Reads the in-memory copy again from the settings file (each result screen's load does).
    void refresh();

    // Stores true for good. The in-memory copy keeps its value until the next refresh(), so a
    // screen's decision does not change under it.
    void setIsRate();
    // What the settings file holds now.
    bool storedIsRate() const;

  private:
    mutable QSettings settings_;
    std::optional<bool> isRate_;
};

}  // namespace velora::rating
