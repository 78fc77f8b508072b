#pragma once
// Velora's look: a dark theme around one accent colour, applied once to the application.
// GUI thread only.

#include <QColor>
#include <QString>

class QApplication;

namespace velora::ui::theme {

// The accent, and the colour of the chosen tool's caption.
inline constexpr QColor highlight{67, 198, 254};
inline constexpr QColor background{13, 14, 18};     // screens
inline constexpr QColor surface{25, 27, 33};        // bars and panels
inline constexpr QColor raisedSurface{36, 39, 47};  // cards, buttons on panels
inline constexpr QColor separator{52, 56, 66};
inline constexpr QColor primaryText{255, 255, 255};  // caption labels are white
inline constexpr QColor secondaryText{150, 156, 168};
inline constexpr QColor destructive{255, 92, 92};

// The application style sheet. Roles for QPushButton: property "role" = "primary" (accent
// pill), "secondary" (outlined pill) or "plain" (text only); QLabel with "role" = "title",
// "caption" or "toast".
QString styleSheet();

// Fusion style, the dark palette, the default font and styleSheet() on `app`.
void apply(QApplication& app);

}  // namespace velora::ui::theme
