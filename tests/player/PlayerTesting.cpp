/*
 * Supplies the player tests with clips and with ways to observe a player. A clip is written on
 * first request and its path is remembered for the rest of the run, while the shown frame is read
 * from the picture itself, independently of the player's clock.
 */
#include "PlayerTesting.h"

#include <map>

QString clipFile(Clip clip) {
    static std::map<Clip, std::string> written;
    auto found = written.find(clip);
    if (found != written.end()) {
        return QString::fromStdString(found->second);
    }
    ClipSpec spec;
    std::string name = "landscape";
    switch (clip) {
        case Clip::landscape:
            break;
        case Clip::silent:
            spec.withSound = false;
            name = "silent";
            break;
        case Clip::turnedClockwise:
            spec.rotationDegrees = 90;
            name = "turned90";
            break;
        case Clip::turnedHalf:
            spec.rotationDegrees = 180;
            name = "turned180";
            break;
        case Clip::turnedAnticlockwise:
            spec.rotationDegrees = 270;
            name = "turned270";
            break;
    }
    std::string path = clipPath(name);
    writeClip(path, spec);
    written[clip] = path;
    return QString::fromStdString(path);
}

bool waitForPicture(Player& player, int limitMilliseconds) {
    QSignalSpy pictures(&player, &Player::pictureChanged);
    // Pictures shown before this call do not count; the signal has to come during the wait.
    return pictures.wait(limitMilliseconds);
}

int frameShown(const Player& player) {
    return frameIndexShown(player.currentPicture());
}
