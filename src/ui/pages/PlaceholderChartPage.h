#pragma once

#include "ui/pages/Page.h"

namespace vexa {

// A chart page whose chart is not drawn yet (the time and the exit chart): it says whether
// positions are selected, so the page is never a blank box.
class PlaceholderChartPage : public Page {
    Q_OBJECT
public:
    PlaceholderChartPage(const PageContext& ctx, const char* objectName, QString chartName,
                         QWidget* parent = nullptr);

    // The text the page shows now.
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString chartName_;
};

} // namespace vexa
