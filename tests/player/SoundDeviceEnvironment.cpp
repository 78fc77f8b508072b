// Gives the sound tests an audio output device of their own: a private PulseAudio server with a
// null sink (it plays into nothing at the speed of a real device), started before the
// QApplication so that Qt Multimedia finds it. Without the pulseaudio program the tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "SoundDevice.h"

namespace {

bool deviceStarted = false;
std::string stopServerCommand;

void stopServer() {
    std::system(stopServerCommand.c_str());
}

class SoundDeviceEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        startServer();
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override { application_.reset(); }

  private:
    std::string environment() const {
        std::string folder = runtime_.path().toStdString();
        // Each server keeps its configuration (cookie, runtime link) in its own folder too.
        return "XDG_RUNTIME_DIR='" + folder + "' HOME='" + folder + "' XDG_CONFIG_HOME='" + folder +
               "/config'";
    }

    void startServer() {
        if (!runtime_.isValid() || std::system("command -v pulseaudio >/dev/null 2>&1") != 0) {
            return;
        }
        std::string socket = runtime_.filePath("native").toStdString();
        std::string command = environment() +
                              " pulseaudio --daemonize=yes -n --exit-idle-time=-1"
                              " --log-target=file:'" +
                              runtime_.filePath("log").toStdString() +
                              "' --load='module-null-sink sink_name=velora_tests'"
                              " --load='module-native-protocol-unix auth-anonymous=1 socket=" +
                              socket + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        for (int attempt = 0; attempt < 100 && !std::filesystem::exists(socket); ++attempt) {
            QThread::msleep(50);
        }
        if (std::filesystem::exists(socket)) {
            setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
            deviceStarted = true;
            // The server stops at exit, after Qt Multimedia's sound engine (made later, so torn
            // down earlier) has let go of it: stopped while the client library still held its
            // connection, that library could trip over the lost server and abort the process.
            stopServerCommand = environment() + " pulseaudio --kill";
            std::atexit(stopServer);
        }
    }

    QTemporaryDir runtime_;
    char programName_[24] = "player_sound_tests";
    int argc_ = 1;
    char* argv_[2] = {programName_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SoundDeviceEnvironment);

}  // namespace

bool soundDeviceAvailable() {
    return deviceStarted;
}
