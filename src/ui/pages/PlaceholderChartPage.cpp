/*
 * Fills a page whose chart is not drawn with a centred, word-wrapped message saying whether the
 * strategy has positions. Its colours follow the background preference.
 */
#include "ui/pages/PlaceholderChartPage.h"

#include <QPainter>

namespace vexa {

PlaceholderChartPage::PlaceholderChartPage(const PageContext& ctx, const char* objectName, QString chartName,
                                           QWidget* parent)
    : Page(ctx, objectName, parent), chartName_(std::move(chartName)) {
    setMinimumSize(240, 160);
}

QString PlaceholderChartPage::statusText() const {
    const Strategy* strategy = ctx_.doc.stratego.get();
    // A missing strategy, or one with no assets and no options, counts as having nothing selected.
    const bool drawn = strategy && (!strategy->assets.empty() || !strategy->options.empty());
    if (!drawn) return QStringLiteral("No positions are selected. Select positions in the portfolio table to see their ") +
                      chartName_ + QLatin1Char('.');
    return QStringLiteral("The ") + chartName_ + QStringLiteral(" of the selected positions is not drawn in this version.");
}

void PlaceholderChartPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A background setting of true gives a white fill with dark grey text; false gives black with
    // light grey.
    p.fillRect(rect(), ctx_.doc.prefs().background ? QColor(Qt::white) : QColor(0, 0, 0));
    p.setPen(ctx_.doc.prefs().background ? QColor(80, 80, 80) : QColor(220, 220, 220));
    // A 20-pixel margin on every side keeps the wrapped text off the edges.
    p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, statusText());
}

} // namespace vexa
