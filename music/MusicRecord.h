#pragma once
// One list of the music catalogue as two parallel columns of equal length: each row's image name
// and its title, which is also the base name of the row's "mp3" file. Any thread.
#include <QStringList>

namespace velora {

struct music {
    QStringList musicImgArr;
    QStringList musicTextArr;
};

}  // namespace velora
