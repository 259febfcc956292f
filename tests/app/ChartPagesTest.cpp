#include "AppFixture.h"
#include "charts/ProfitLossChart.h"
#include "marketdata/Historical.h"
#include "model/Format.h"
#include "model/Months.h"
#include "portfolio/Readings.h"
#include "storage/FileHandling.h"
#include "storage/SharedData.h"
#include "ui/DataWindow.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/TableViews.h"
#include "ui/WindowExporter.h"
#include "ui/pages/ProfitLossPage.h"
#include "ui/pages/TimeChartPage.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>
#include <sstream>

using namespace vexa;

namespace {

bool greenish(QRgb c) {
    return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40;
}
bool reddish(QRgb c) {
    return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40;
}

// Whether any pixel within 3 pixels of (x, y) passes `test`.
template <class Test> bool near(const QImage& image, int x, int y, Test test) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint at(x + dx, y + dy);
            if (image.rect().contains(at) && test(image.pixel(at))) return true;
        }
    return false;
}

// Keeps the texts a painting writes, in order, and draws nothing else.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QSize& size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Every feature, so that the painter hands texts over as texts rather than as paths.
    struct Engine final : QPaintEngine {
        QStringList texts;
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
    };
    mutable Engine engine_;
    QSize size_;
};

int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

// A window on a generated chain of "XYZ CORP (XYZ)" (3 expirations, 7 strikes, quoted an
// hour ago) with a year of daily closes, holding a bull call spread on the nearest
// expiration: one call bought at the lowest strike above 45, one sold two strikes higher.
class ChartPages : public AppFixture {
protected:
    MainWindow* w = nullptr;
    QString quotes;
    OptionPtr bought, sold;

    void SetUp() override {
        AppFixture::SetUp();
        app->prifs.winWidth = 1000;
        app->prifs.winHeight = 640;
        // The figures worked out below are those of the ten-step tree at the preferences' rate.
        app->prifs.pricing = Preference::Pricing::Tree;
        // The delivered calendar and kinds, as the application and the command line read them.
        SharedData delivered =
            FileHandling::loadWebData(QString(), FileHandling::deliveredDataFolder()).value();
        app->expirations = std::move(delivered.expirations);
        app->kinds = std::move(delivered.kinds);
        quotes = writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1, 3, 7);
        w = &openWindow();
        app->LoadData(w->myIndex, 2, quotes);
        ASSERT_EQ(w->doc().chains().size(), 1u);
        setHistory([&](Chain& copy) {
            std::istringstream history(historyCsv());
            EXPECT_TRUE(readHistorical(copy, history, clock.now()).warnings().empty());
        });
        const Chain& chain = *w->selectedChain();
        ASSERT_GT(chain.quotes.size(), 200u);

        std::vector<OptionPtr> calls;
        for (const OptionPtr& o : chain.loadedOptions)
            if (o->type == "Call" && o->expiration == chain.expirations.front() && o->strike > 45)
                calls.push_back(o);
        std::sort(calls.begin(), calls.end(),
                  [](const OptionPtr& a, const OptionPtr& b) { return a->strike < b->strike; });
        ASSERT_GE(calls.size(), 3u);
        bought = calls[0];
        sold = calls[2];
        addOptions(w, QString::fromStdString(bought->Ticker) + QStringLiteral("____"), false);
        addOptions(w, QString::fromStdString(sold->Ticker) + QStringLiteral("____"), true);
        ASSERT_EQ(w->doc().portfolio().options.size(), 2u);
        w->show();
        selectAll();
    }

    void TearDown() override {
        if (w) w->document().markSaved();
        AppFixture::TearDown();
    }

    // The selected chain's price history as `edit` makes it, handed to the document.
    void setHistory(const std::function<void(Chain&)>& edit) {
        const ConstChainPtr chain = w->selectedChain();
        Chain copy = *chain;
        edit(copy);
        ASSERT_TRUE(w->document().setChainHistory(chain.get(), copy));
    }

    void selectAll() {
        w->summaryBox()->selectAll();
        QApplication::processEvents();
    }

    void showPage(int tab) {
        w->shifter()->setCurrentIndex(tab);
        selectAll();
    }

    // Daily closes from yesterday back over 300 days: 40 + (days back modulo 21), so the
    // history spans 40 to 60 and the close 49.5 days back lies halfway between 47 and 48.
    std::string historyCsv() const {
        std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
        for (int i = 1; i <= 300; ++i) {
            DateTime d = clock.now();
            d.setDay(d.day() - i);
            const std::string close = decimalText(40 + i % 21);
            out += std::to_string(d.day()) + "-" + Globals::monthText(d.month(), "Short") + "-" +
                   formatNumber(d.year() % 100, "00") + ",50," + close + "," + close + "," + close +
                   ",1000," + close + "\n";
        }
        return out;
    }

    QImage timeCanvas() { return w->timeChart()->grab().toImage(); }

    // The total the exit chart's status strip writes, as the canvas paints it.
    QString exitTotal() {
        const QSize size = w->valuePrice()->size();
        TextRecorder recorder(size);
        QPainter painter(&recorder);
        w->exitPage()->paintChart(painter, size);
        painter.end();
        for (const QString& text : recorder.texts())
            if (text.startsWith(QStringLiteral("Total "))) return text;
        return recorder.texts().join(QLatin1Char('|'));
    }

    // Canvas point of `days` after now at `price` on the time chart as last built.
    QPoint timePoint(double days, double price) {
        const auto& built = w->timePage()->lastBuild();
        const double W = w->timeChart()->width(), H = w->timeChart()->height();
        const double x = 1.5 * W * w->state.tzoom + built.tScaleX * days - w->dayMover()->value();
        const double y = H / 2 - built.tScaleY * (price - w->selectedChain()->bid);
        return {static_cast<int>(x), static_cast<int>(y)};
    }
};

} // namespace

TEST_F(ChartPages, TimeChartShowsProfitAboveAndLossBelowTheBreakEven) {
    showPage(MainWindow::TimeChart);
    EXPECT_EQ(w->dayMover()->value(), w->dayMover()->maximum() / 2); // today mid-canvas
    const QImage image = timeCanvas();
    ASSERT_GT(w->timePage()->lastBuild().tScaleX, 0);
    for (const double days : {5.0, 15.0}) {
        SCOPED_TRACE(days);
        const QPoint above = timePoint(days, sold->strike + 2);
        const QPoint below = timePoint(days, bought->strike - 2);
        EXPECT_TRUE(near(image, above.x(), above.y(), greenish)) << above.x() << "," << above.y();
        EXPECT_TRUE(near(image, below.x(), below.y(), reddish)) << below.x() << "," << below.y();
        EXPECT_FALSE(near(image, above.x(), above.y(), reddish));
    }
    // Left of today the history of closes is drawn in blue: 40 + 105 % 21 = 40 on day 105.
    const QPoint past = timePoint(-105, 40);
    EXPECT_TRUE(near(image, past.x(), past.y(), [](QRgb c) { return (c & 0xFFFFFF) == 0x0000FFu; }));
}

TEST_F(ChartPages, PicksInTheFutureSetTheChartDateAndInThePastReadTheClose) {
    showPage(MainWindow::TimeChart);
    timeCanvas(); // drawn at the canvas's size
    TimeChartPage& page = *w->timePage();
    const double scaleX = page.lastBuild().tScaleX;
    const double x0 = 1.5 * w->timeChart()->width();

    // Ten days ahead: the chart date, with the break-even between the strikes.
    page.pick(x0 + 10.25 * scaleX);
    ASSERT_TRUE(w->doc().chartDate().has_value());

    DateTime expected = clock.now();
    expected.setDay(expected.day() + 10);
    EXPECT_EQ(w->doc().chartDate()->day(), expected.day());
    const std::vector<QString>& texts = page.lastBuild().pickTexts;
    const bool breakEven = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("Breakeven #1 : US$ "));
    });
    EXPECT_TRUE(breakEven) << texts.size();

    // The exit chart values the spread on that day. Far above both strikes both calls stay
    // in the money at every node of the ten-step tree, and with r = b a call is never
    // exercised early: each is worth S − K·e^(−rT) a share, the spread (K2 − K1)·e^(−rT)
    // whatever the stock. The total is 100 × ((K2 − K1)·e^(−rT) − ask paid + bid received)
    // less both commissions, T the years from the chart date to the expiration. Here the
    // calls of 47.50 and 50 were traded at 3.65 and 1.80 with 12 of commission each, and
    // expire 35.5 days after now: 250·e^(−0.03·25.25/365) − 185 − 24 = 40.48 ten days on,
    // 250·e^(−0.03·5.25/365) − 209 = 40.89 thirty days on.
    const std::vector<OptionPtr>& held = w->doc().portfolio().options;
    ASSERT_EQ(held[0]->op_type, "Buy");
    ASSERT_EQ(held[1]->op_type, "Sell");
    const double r = app->prifs.rfRate;
    auto worked = [&](const DateTime& on) {
        const double T =
            static_cast<double>(bought->expiration.totalSeconds() - on.totalSeconds()) / (365 * 86400.0);
        return 100 *
                   ((sold->strike - bought->strike) * std::exp(-r * T) - held[0]->op_ask + held[1]->op_bid) -
               held[0]->op_commission - held[1]->op_commission;
    };
    auto shown = [](const QString& total) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("US\\$ (-?\\d*\\.\\d\\d) ")).match(total);
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    w->document().setMarkedPrice(3 * sold->strike);
    showPage(MainWindow::ExitChart);
    const QString tenDays = exitTotal();
    const DateTime tenth = *w->doc().chartDate();
    page.pick(x0 + 30.25 * scaleX);
    showPage(MainWindow::ExitChart);
    const QString thirtyDays = exitTotal();
    const DateTime thirtieth = *w->doc().chartDate();
    EXPECT_NEAR(shown(tenDays), worked(tenth), 0.006) << tenDays.toStdString();
    EXPECT_NEAR(shown(thirtyDays), worked(thirtieth), 0.006) << thirtyDays.toStdString();
    // A profit both days, which grows as the strikes' difference is discounted less.
    EXPECT_TRUE(tenDays.startsWith(QStringLiteral("Total Profit US$ 40.48 ("))) << tenDays.toStdString();
    EXPECT_TRUE(thirtyDays.startsWith(QStringLiteral("Total Profit US$ 40.89 (")))
        << thirtyDays.toStdString();

    // Halfway between the closes of 49 and 50 days back (47 and 48); the date back to now.
    showPage(MainWindow::TimeChart);
    timeCanvas();
    const auto& history = w->selectedChain()->quotes;
    const auto newer = std::find_if(history.begin(), history.end(), [&](const StockQuotePtr& q) {
        return q && q->close == 47 && q->fecha < clock.now() && daysBetween(q->fecha, clock.now()) < 60;
    });
    ASSERT_NE(newer, history.end());
    ASSERT_EQ((*std::next(newer))->close, 48);
    const double halfway =
        0.5 * static_cast<double>((*newer)->fecha.totalSeconds() + (*std::next(newer))->fecha.totalSeconds());
    const double daysBack = (static_cast<double>(clock.now().totalSeconds()) - halfway) / 86400;
    page.pick(1.5 * w->timeChart()->width() - daysBack * page.lastBuild().tScaleX);
    EXPECT_EQ(*w->doc().chartDate(), clock.now());
    const std::vector<QString>& past = page.lastBuild().pickTexts;
    EXPECT_NE(std::find(past.begin(), past.end(), QStringLiteral("US$ 47.50")), past.end())
        << (past.empty() ? std::string() : past.back().toStdString());
}

// Zoom In on a profit/loss chart halves the prices shown, around the predicted price; a
// click after it keeps the view; Zoom Out back to 1 shows 0 to twice the bid again.
TEST_F(ChartPages, ZoomOnTheProfitLossChartsNarrowsThePricesAroundThePrediction) {
    const double bid = w->selectedChain()->bid;
    for (const int tab : {int(MainWindow::ExerciseChart), int(MainWindow::ExitChart)}) {
        SCOPED_TRACE(tab);
        showPage(tab);
        ProfitLossPage* page = tab == MainWindow::ExerciseChart ? w->exercisePage() : w->exitPage();
        ASSERT_TRUE(page->plot().valid());
        EXPECT_DOUBLE_EQ(page->plot().lowPrice(), 0);
        EXPECT_NEAR(page->plot().highPrice(), 2 * bid, 1e-9);
        const double before = page->plot().scaleY();
        const double predicted = 1.1 * bid;
        w->document().setMarkedPrice(predicted);
        app->menus.viewZoomIn->trigger();
        app->menus.viewZoomIn->trigger();
        QApplication::processEvents();
        EXPECT_NEAR(page->plot().lowPrice(), predicted - bid / 4, 1e-9);
        EXPECT_NEAR(page->plot().highPrice(), predicted + bid / 4, 1e-9);
        // The curve's extremes over the narrower range are no larger: no smaller a scale.
        EXPECT_GE(page->plot().scaleY(), before);
        w->document().setMarkedPrice(0.9 * bid);
        page->refresh();
        EXPECT_NEAR(page->plot().lowPrice(), predicted - bid / 4, 1e-9);
        app->menus.viewZoomOut->trigger();
        app->menus.viewZoomOut->trigger();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(page->plot().lowPrice(), 0);
        EXPECT_DOUBLE_EQ(page->plot().scaleY(), before);
        w->document().setMarkedPrice(std::nullopt);
    }
}

TEST_F(ChartPages, ZoomStaysWithinItsLimits) {
    struct Case {
        int tab;
        double* zoom;
        double low, high;
    };
    for (const Case c : {Case{MainWindow::ExerciseChart, &w->state.pzoom, 1, 16},
                         Case{MainWindow::ExitChart, &w->state.pzoom, 1, 16},
                         Case{MainWindow::TimeChart, &w->state.tzoom, 0.25, 1}}) {
        SCOPED_TRACE(c.tab);
        showPage(c.tab);
        for (int i = 0; i < 8; ++i)
            w->zoom(true);
        EXPECT_DOUBLE_EQ(*c.zoom, c.high);
        EXPECT_FALSE(w->EnableMenuItems().contains(QStringLiteral("ViewZoomIn")));
        for (int i = 0; i < 8; ++i)
            w->zoom(false);
        EXPECT_DOUBLE_EQ(*c.zoom, c.low);
        EXPECT_FALSE(w->EnableMenuItems().contains(QStringLiteral("ViewZoomOut")));
        EXPECT_TRUE(w->EnableMenuItems().contains(QStringLiteral("ViewZoomIn")));
    }
    // Out twice and in twice on the time chart: the span goes 730, 365, 182, 364, 728.
    w->state.tzoom = 1;
    w->document().setChainSpan(w->doc().selectedChainRow(), 730);
    showPage(MainWindow::TimeChart);
    std::vector<int> spans;
    for (const bool in : {false, false, true, true}) {
        w->zoom(in);
        spans.push_back(w->selectedChain()->span);
    }
    EXPECT_EQ(spans, (std::vector<int>{365, 182, 364, 728}));
    EXPECT_DOUBLE_EQ(w->state.tzoom, 1);
}

TEST_F(ChartPages, ExportWritesPngAndSvgWithTheCurveColours) {
    showPage(MainWindow::ExerciseChart);
    const QString png = dir.filePath(QStringLiteral("chart.png")),
                  svg = dir.filePath(QStringLiteral("chart.svg"));
    saveAnswers = {png, svg};
    app->menus.exportChart->trigger();
    app->menus.exportChart->trigger();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), w->callPGraph()->width());
    EXPECT_GT(countColour(picture, 0xD90000) + countColour(picture, 0x00A900), 50);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("#d90000") || text.contains("#D90000"));
    EXPECT_TRUE(text.contains("#00a900") || text.contains("#00A900"));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());

    // The time chart exports its bands as well; the chain page has no chart to export.
    showPage(MainWindow::TimeChart);
    EXPECT_TRUE(WindowExporter(*w).exportChart(svg).ok());
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    EXPECT_FALSE(w->EnableMenuItems().contains(QStringLiteral("ExportChart")));
}

// Export Graphics pictures the whole window as it shows, on every page, charts or not.
TEST_F(ChartPages, ExportGraphicsPicturesTheWindowOnEveryPage) {
    for (const int page :
         {int{MainWindow::OptionsChain}, int{MainWindow::Assets}, int{MainWindow::ExerciseChart}}) {
        SCOPED_TRACE(page);
        w->shifter()->setCurrentIndex(page);
        QApplication::processEvents();
        ASSERT_TRUE(w->EnableMenuItems().contains(QStringLiteral("ExportGraphics")));
        const QString png = dir.filePath(QStringLiteral("window%1.png").arg(page));
        saveAnswers = {png};
        app->menus.exportGraphics->trigger();
        const QImage picture(png);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), w->size() * w->devicePixelRatio());
        EXPECT_EQ(picture, w->grab().toImage()) << "the window as it shows";
    }
    const QString svg = dir.filePath(QStringLiteral("window.svg"));
    EXPECT_TRUE(WindowExporter(*w).exportWindow(svg).ok());
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    EXPECT_TRUE(messenger.seen.empty());
}

TEST_F(ChartPages, AContextualClickOpensTheResultWindow) {
    showPage(MainWindow::ExerciseChart);
    QTest::mouseClick(w->callPGraph(), Qt::RightButton, {}, QPoint(w->callPGraph()->width() * 3 / 4, 100));
    DataWindow* results = w->dataWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->value(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(results->cashCaption()->text(), QStringLiteral("Cash Outlay")); // a debit spread
    EXPECT_FALSE(results->value(7)->text().isEmpty());
    // The chart's chance of profit and expected result, as the chart writes them.
    EXPECT_TRUE(results->outlook()->isVisible());
    EXPECT_EQ(results->outlook()->text(), Drafting::outlookText(w->exercisePage()->chartInput().outlook));
    EXPECT_TRUE(results->outlook()->text().startsWith(QStringLiteral("Chance of Profit ")));
    EXPECT_EQ(results->timer()->interval(), 15000);
    const int slider = w->chartMover()->value();
    QTest::keyClick(results, Qt::Key_Space);
    EXPECT_FALSE(results->isVisible());
    EXPECT_EQ(w->chartMover()->value(), slider + 1); // the charts redraw

    // D opens it too, from the keyboard.
    w->KeyDown(Qt::Key_D, {});
    EXPECT_TRUE(w->dataWindow()->isVisible());
    w->dataWindow()->close();
}

TEST_F(ChartPages, WhiteBackgroundAndTimeChartBandsFollowTheViewMenu) {
    showPage(MainWindow::ExerciseChart);
    EXPECT_TRUE(app->menus.viewWhiteBackground->isChecked());
    app->menus.viewWhiteBackground->trigger();
    EXPECT_FALSE(app->prifs.background);
    const QImage dark = w->callPGraph()->grab().toImage();
    EXPECT_EQ(dark.pixel(3, 3) & 0xFFFFFF, 0u);
    app->menus.viewWhiteBackground->trigger();
    EXPECT_TRUE(app->prifs.background);

    EXPECT_FALSE(w->state.exitBands);
    app->menus.timeChartShow[1]->trigger();
    EXPECT_TRUE(w->state.exitBands);
    EXPECT_TRUE(app->menus.timeChartShow[1]->isChecked());
    EXPECT_FALSE(app->menus.timeChartShow[0]->isChecked());
    app->menus.timeChartShow[1]->trigger(); // the marked item: back to exercise values
    EXPECT_FALSE(w->state.exitBands);
    EXPECT_TRUE(app->menus.timeChartShow[0]->isChecked());
    app->menus.timeChartShow[0]->trigger();
    EXPECT_TRUE(app->marks.showExitProfits);
}

TEST_F(ChartPages, ReadingsAnswerOnAChainAndWithoutOne) {
    const std::string asset = "XYZ CORP (XYZ)";
    app->menus.readings[0]->trigger();
    ASSERT_FALSE(messenger.seen.empty());
    EXPECT_EQ(messenger.seen.back().rfind("Annualized implied volatility for " + asset + " is ", 0), 0u);
    EXPECT_NE(messenger.seen.back().find("Annualized historical volatility"), std::string::npos);
    app->menus.readings[2]->trigger();
    EXPECT_EQ(messenger.seen.back(), readTradedVolume(w->selectedChain().get()));
    app->menus.readings[1]->trigger();
    Chain fresh = *w->selectedChain();
    fresh.trend.clear();
    EXPECT_EQ(messenger.seen.back(), readStockTrend(&fresh, asset));
    w->summaryBox()->clearSelection();
    app->menus.readings[3]->trigger();
    EXPECT_EQ(messenger.seen.back(), kSelectAnOption);

    MainWindow& empty = openWindow();
    app->registry.aw = empty.myIndex;
    for (QAction* reading : app->menus.readings) {
        messenger.seen.clear();
        reading->trigger();
        ASSERT_EQ(messenger.seen.size(), 1u) << reading->objectName().toStdString();
        EXPECT_EQ(messenger.seen.back(), kLoadStockData) << reading->objectName().toStdString();
    }
}

// vexa-cli draws each chart with the page's own painting: the same pixels.
TEST_F(ChartPages, CommandLineChartsMatchThePages) {
    // The command line reads no price history: neither does the page here.
    setHistory([](Chain& chain) {
        chain.quotes.clear();
        chain.close_min = chain.close_max = chain.histVol = 0;
    });
    const QString portfolio = dir.filePath(QStringLiteral("spread.xml"));
    saveAnswers = {portfolio};
    app->menus.savePort->trigger();
    ASSERT_TRUE(QFile::exists(portfolio));
    for (const auto& [tab, kind] : {std::pair{int(MainWindow::ExerciseChart), "exercise"},
                                    {int(MainWindow::ExitChart), "exit"},
                                    {int(MainWindow::TimeChart), "time"}}) {
        SCOPED_TRACE(kind);
        showPage(tab);
        QWidget* canvas = tab == MainWindow::ExerciseChart ? static_cast<QWidget*>(w->callPGraph())
                          : tab == MainWindow::ExitChart   ? static_cast<QWidget*>(w->valuePrice())
                                                           : w->timeChart();
        const QImage onScreen = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString png = dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".png"));
        QProcess cli;
        cli.start(QStringLiteral(VEXA_CLI),
                  {QStringLiteral("chart"), QString::fromLatin1(kind), QStringLiteral("--chain"), quotes,
                   QStringLiteral("--portfolio"), portfolio, QStringLiteral("--now"),
                   QString::fromStdString(clock.now().toIso()), QStringLiteral("--size"),
                   QStringLiteral("%1x%2").arg(canvas->width()).arg(canvas->height()),
                   QStringLiteral("--png"), png, QStringLiteral("--model"), QStringLiteral("tree")});
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const QImage written = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), onScreen.size());
        int differing = 0;
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x)
                differing += written.pixel(x, y) != onScreen.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ChartPages, TheChartsWriteTheSpreadsSensitivitiesAsOfTheChartDate) {
    showPage(MainWindow::ExerciseChart);
    const Drafting::ChartInput in = w->exercisePage()->chartInput();
    ASSERT_TRUE(in.sensitivities.has_value());
    const CurveContext ctx = valuationOf(w->doc());
    Sensitivities sum;
    for (const OptionPtr& o : w->doc().strategy().options)
        sum += positionSensitivities(*o, clock.now(), ctx.rfRate, ctx.aveVol());
    EXPECT_NEAR(in.sensitivities->delta, sum.delta, 1e-9);
    EXPECT_GT(in.sensitivities->delta, 0); // a bull spread gains with the stock
    EXPECT_EQ(Drafting::sensitivitiesText({12.5, -0.25, -1.234, 3, 0}),
              QStringLiteral("\u0394 12.50  \u0393 -0.25  \u0398 -1.23  \u03BD 3.00  \u03C1 0.00"));
    // On the exit chart they are taken on the chart date.
    DateTime later = clock.now();
    later.setDay(later.day() + 20);
    w->document().setChartDate(later);
    const Drafting::ChartInput exit = w->exitPage()->chartInput();
    ASSERT_TRUE(exit.sensitivities.has_value());
    Sensitivities onDate;
    for (const OptionPtr& o : w->doc().strategy().options)
        onDate += positionSensitivities(*o, later, ctx.rfRate, ctx.aveVol());
    EXPECT_NEAR(exit.sensitivities->theta, onDate.theta, 1e-9);
    EXPECT_NE(exit.sensitivities->theta, in.sensitivities->theta);
}

// The marks stand for a price and a day: a resize to the smallest window keeps both.
TEST_F(ChartPages, AResizeKeepsThePredictedPriceAndTheChartDate) {
    showPage(MainWindow::ExerciseChart);
    const int x = w->callPGraph()->width() * 3 / 4;
    QTest::mouseClick(w->callPGraph(), Qt::LeftButton, {}, QPoint(x, 100));
    ASSERT_TRUE(w->doc().markedPrice().has_value());
    const double price = *w->doc().markedPrice();
    EXPECT_NEAR(price, w->exercisePage()->plot().price(x + 25), 1e-9);

    showPage(MainWindow::TimeChart);
    timeCanvas();
    TimeChartPage& page = *w->timePage();
    page.pick(1.5 * w->timeChart()->width() + 20.25 * page.lastBuild().tScaleX);
    ASSERT_TRUE(w->doc().chartDate().has_value());
    const DateTime chartDate = *w->doc().chartDate();

    w->resize(w->minimumSize());
    QApplication::processEvents();
    timeCanvas(); // drawn anew at the new size
    EXPECT_EQ(*w->doc().chartDate(), chartDate);
    EXPECT_EQ(page.lastBuild().chartDate, chartDate);
    showPage(MainWindow::ExitChart);
    EXPECT_EQ(w->doc().markedPrice(), price);
    EXPECT_EQ(w->exitPage()->chartInput().markedPrice, price);
    // Its line stands where that price is on the narrower canvas.
    EXPECT_LT(w->exitPage()->plot().pictureX(price), x + 25);
}
