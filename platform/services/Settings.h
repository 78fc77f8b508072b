#pragma once
// Velora's persistent settings: a QSettings file in the user's config folder, with the values
// chosen at build time as defaults the file may override. Typed accessors only; the keys stay in
// Settings.cpp. GUI thread (one object per thread if ever needed elsewhere).

#include "platform/services/PhotoAuthorization.h"

#include <QSettings>
#include <QString>
#include <QUrl>

namespace velora::platform {

class Settings {
  public:
    // The file Velora uses: <config folder>/Velora/Velora.conf.
    static QString defaultFilePath();

    // Reads and writes `filePath` (an INI file; created on the first write).
    explicit Settings(const QString& filePath = defaultFilePath());

    QString filePath() const { return settings_.fileName(); }

    // The publisher's developer page. Invalid (empty QUrl) when the stored text is not a URL.
    QUrl developerPageURL() const;
    // The rating service's address; invalid when the stored text is not a URL.
    QUrl ratingServiceURL() const;
    // The page the review request opens; invalid when the stored text is not a URL.
    QUrl reviewPageURL() const;
    QString feedbackAddress() const;

    // The folder that serves as the photo library (absolute; "~/" expanded).
    QString photoLibraryFolder() const;

    PhotoAuthorization photoLibraryAuthorization() const;
    void setPhotoLibraryAuthorization(PhotoAuthorization authorization);

    // Whether the speed panel's slow speeds render smooth slow motion (off until chosen).
    bool smoothSlowMotion() const;
    void setSmoothSlowMotion(bool smooth);

    // Writes pending changes to the file now (QSettings also does it later on its own).
    void sync() { settings_.sync(); }

  private:
    QUrl urlSetting(const char* key, const char* buildDefault) const;

    mutable QSettings settings_;
};

}  // namespace velora::platform
