/*
 * Gives the application its dark look through two channels fed by the same colour constants: a
 * palette, which the style uses for widgets and states the rules leave alone, and a style sheet,
 * which sets shapes, spacing and per-role variants. The apply step installs style, palette, font
 * and sheet in turn. Nothing is cached, but the colours are copied in as values.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace velora::ui::theme {
namespace {

// Yields "#AARRGGBB", a form style sheets parse with alpha first: the accent 67, 198, 254 becomes
// "#ff43c6fe".
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, primaryText);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, raisedSurface);
    palette.setColor(QPalette::Text, primaryText);
    palette.setColor(QPalette::Button, raisedSurface);
    palette.setColor(QPalette::ButtonText, primaryText);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, background);
    palette.setColor(QPalette::ToolTipBase, raisedSurface);
    palette.setColor(QPalette::ToolTipText, primaryText);
    palette.setColor(QPalette::PlaceholderText, secondaryText);
    palette.setColor(QPalette::Link, highlight);
    // The two-argument calls above set every colour group, so these overrides for the disabled
    // group must follow them or be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    palette.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);
    return palette;
}

}  // namespace

QString styleSheet() {
    // The placeholders are filled by position from the arguments at the end, so inserting a colour
    // there shifts the numbers after it. Some sizes depend on each other: a button's 22px minimum
    // height plus 11px padding above and below gives 44px, twice its 22px radius, hence the pill
    // ends. The slider handle's -5px margins let 14px stand over a 4px groove (4 + 5 + 5). "--" in
    // a selector stands for "::".
    return QStringLiteral(R"(
QMainWindow, velora--ui--ViewController { background: %1; }
QLabel { background: transparent; }
QLabel[role="title"] { font-size: 20px; font-weight: 600; }
QLabel[role="caption"] { font-size: 11px; font-weight: 600; color: %5; }
QLabel[role="toast"] {
    background: %3; color: %5; border-radius: 18px; padding: 9px 18px; font-weight: 600;
}
QPushButton {
    background: %3; color: %5; border: none; border-radius: 22px; padding: 11px 22px;
    font-weight: 600; min-height: 22px;
}
QPushButton:hover { background: %4; }
QPushButton:pressed { background: %2; }
QPushButton:disabled { color: %6; }
QPushButton[role="primary"] { background: %7; color: %1; }
QPushButton[role="primary"]:pressed { background: %8; }
QPushButton:focus { border: 2px solid %7; }
QPushButton[role="primary"]:focus { border: 2px solid %5; }
QPushButton[role="secondary"] { background: transparent; border: 1.5px solid %7; color: %7; }
QPushButton[role="plain"] { background: transparent; color: %7; padding: 6px 10px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }
QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }
QScrollBar::handle { background: %4; border-radius: 2px; min-width: 24px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page {
    background: none; border: none; width: 0; height: 0;
}
QSlider::groove:horizontal { height: 4px; background: %4; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %7; border-radius: 2px; }
QSlider::handle:horizontal {
    background: %5; width: 14px; height: 14px; margin: -5px 0; border-radius: 7px;
}
QLineEdit, QTextEdit, QPlainTextEdit {
    background: %3; border: 1px solid %4; border-radius: 10px; padding: 8px;
    selection-background-color: %7; selection-color: %1;
}
QMessageBox, QDialog { background: %2; }
QMessageBox QLabel { color: %5; }
QToolTip { background: %3; color: %5; border: 1px solid %4; padding: 4px 8px; }
)")
        .arg(css(background), css(surface), css(raisedSurface), css(separator), css(primaryText),
             css(secondaryText), css(highlight), css(highlight.darker(125)));
}

void apply(QApplication& app) {
    // The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(darkPalette());
    QFont font = app.font();
    // Tried in order, so the first installed family is used.
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Cantarell"),
                      QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    // A pixel size, in the same unit as the sheet's font sizes, which override it for titles and
    // captions.
    font.setPixelSize(15);
    app.setFont(font);
    app.setStyleSheet(styleSheet());
}

}  // namespace velora::ui::theme
