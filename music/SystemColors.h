#pragma once
// The platform's named colours that the catalogue screen is drawn in. Any thread.
#include <QColor>

namespace velora::systemcolor {

inline constexpr QColor lightGray{170, 170, 170};
inline constexpr QColor black{0, 0, 0};
inline constexpr QColor clear{0, 0, 0, 0};

}  // namespace velora::systemcolor
