#pragma once
// What the player tests share: the clips they play (made once per run) and waits on the
// player's signals with generous limits, so a slow machine fails nothing.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QString>
#include <QThread>

#include "TestClips.h"
#include "platform/player/Player.h"

enum class Clip {
    landscape,            // 160 × 96, 30 frames at 30 fps, with sound
    silent,               // the same pictures, no sound track
    turnedClockwise,      // landscape coded, shown turned 90° clockwise
    turnedHalf,           // shown turned 180°
    turnedAnticlockwise,  // shown turned 270° clockwise
};

inline constexpr int kClipFrames = 30;
inline constexpr int kClipFramesPerSecond = 30;

// The clip's file, written the first time it is asked for.
QString clipFile(Clip clip);

// Waits for the next picture the player shows; false after `limitMilliseconds`.
bool waitForPicture(Player& player, int limitMilliseconds = 10000);
// Waits until `ready` holds, processing events; false after `limitMilliseconds`.
template <typename Condition>
bool waitUntil(Condition ready, int limitMilliseconds = 10000);
// The frame index of the picture the player shows now.
int frameShown(const Player& player);

template <typename Condition>
bool waitUntil(Condition ready, int limitMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > limitMilliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
