#pragma once
// The contract by which the music catalogue hands the track the user chose to whoever presented
// it (the editor). GUI thread only.
#include <QString>

namespace velora {

class addMusic {
  public:
    virtual ~addMusic() = default;
    // `name` is the base name of one of the catalogue's "mp3" files: a row's title.
    virtual void addMusicTrack(const QString& name) = 0;
};

}  // namespace velora
