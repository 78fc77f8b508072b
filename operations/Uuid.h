#pragma once
// Random (version 4) UUIDs in their 36-character text form, upper case, as working-file names
// carry them: "EffectVideo" + "1B4E28BA-2FA1-41D2-883F-0016D3CCA427" + ".m4v". Any thread.
#include <string>

namespace velora {

// 122 random bits from the kernel's generator. Throws std::system_error when the kernel gives
// none (no other source would make the names unique).
std::string makeUuidString();

}  // namespace velora
