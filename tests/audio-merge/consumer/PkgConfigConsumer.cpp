// A program built against the installed Tracksew through pkg-config alone.
#include <Tracksew/Tracksew.h>

#include <iostream>

int main() {
    std::error_code code = TracksewError::notFoundAudioInVideo;
    std::cout << TracksewVersionString << ": " << code.category().name() << " " << code.value()
              << " \"" << code.message() << "\"\n";
    return TracksewVersionNumber == 1.0 && code.value() == 10000 ? 0 : 1;
}
