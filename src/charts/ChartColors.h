#pragma once

#include <QColor>

namespace vexa::colors {

// Loss and profit throughout the charts and tables.
inline QColor loss() {
    return QColor(217, 0, 0);
}
inline QColor profit() {
    return QColor(0, 169, 0);
}

} // namespace vexa::colors
