#pragma once
// Whether the sound tests' own audio output device (a private PulseAudio null sink) runs.
bool soundDeviceAvailable();
