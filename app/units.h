#pragma once
// Layout units: positions and sizes are twips (15 per device-independent pixel at 96 DPI);
// colours are 0x00BBGGRR values, system colours are palette roles.

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QRect>

#include <cmath>

inline constexpr int twips_per_pixel = 15;

inline int twips_to_px(double twips) {
    return static_cast<int>(std::lround(twips / twips_per_pixel));
}
inline double px_to_twips(double px) {
    return px * twips_per_pixel;
}
inline QRect twips_rect(int left, int top, int width, int height) {
    return {twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height)};
}

// 0x00BBGGRR, red in the low byte.
inline QColor bgr_color(quint32 bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
inline quint32 color_bgr(const QColor& c) {
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// The few system colour indices the layout names.
enum class SystemColor { Highlight = 13, ButtonFace = 15, ButtonShadow = 16 };

inline QPalette::ColorRole palette_role(SystemColor c) {
    switch (c) {
    case SystemColor::Highlight:
        return QPalette::Highlight;
    case SystemColor::ButtonFace:
        return QPalette::Button;
    case SystemColor::ButtonShadow:
        return QPalette::Dark;
    }
    return QPalette::Window;
}
