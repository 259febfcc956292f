#pragma once

#include "portfolio/Replay.h"

#include <QPainter>
#include <QRectF>
#include <vector>

namespace vexa::Drafting {

// The replay's picture: the positions' profit or loss at each quote time (left axis, US$),
// the underlying's price on a second axis at the right, the quote dates along the bottom.
// Without steps it says what to do. The same pixels on the screen, in a PNG and in an SVG.
void paintReplayChart(QPainter& p, const QRectF& area, const std::vector<ReplayStep>& steps);

// A round step for about `lines` grid lines over `span` (1, 2 or 5 times a power of ten).
double niceStep(double span, int lines);

} // namespace vexa::Drafting
