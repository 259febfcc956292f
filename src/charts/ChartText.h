#pragma once

#include "model/Format.h"
#include "portfolio/Strategy.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <algorithm>

// Small helpers every chart paints its texts and colours with.
namespace vexa::Drafting {

inline QColor rgb(Rgb c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>(c & 0xFF));
}

// A number under a display mask (see formatNumber).
inline QString fmt(double v, const char* mask) {
    return QString::fromStdString(formatNumber(v, mask));
}

// A text horizontally centred on x with its baseline at y.
inline void centredText(QPainter& p, double x, double y, const QString& text) {
    const int w = p.fontMetrics().horizontalAdvance(text);
    p.drawText(QPointF(x - w / 2.0, y), text);
}

// The user's font (DejaVu Sans when none is set) at `size` pixels.
inline QFont chartFont(const QString& font, int size) {
    QFont f(font.isEmpty() ? QStringLiteral("DejaVu Sans") : font);
    f.setPixelSize(std::max(1, size));
    return f;
}

} // namespace vexa::Drafting
