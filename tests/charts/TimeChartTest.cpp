#include "charts/TimeChart.h"

#include "support/Positions.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace vexa;
using namespace vexa::Drafting;

namespace {

const DateTime kNow = DateTime::fromFields(2006, 12, 15, 10, 0);
const DateTime kExpiry = DateTime::fromFields(2007, 1, 14, 23, 59);     // 30 whole days ahead
const DateTime kLaterExpiry = DateTime::fromFields(2007, 2, 3, 23, 59); // 50 whole days ahead

// A 580 × 340 picture: plot 480 × 240 from (50, 50), today at x 290, the bid at y 170.
// A span of 120 days makes 4 pixels a day; closes from 40 to 60 around the bid of 50 make
// 12 pixels a dollar.
constexpr int kW = 580, kH = 340;
int dayX(double days) {
    return static_cast<int>(290 + 4 * days);
}
int priceY(double price) {
    return static_cast<int>(170 - 12 * (price - 50));
}

DateTime daysFromNow(int days) {
    DateTime d = kNow;
    d.setDay(kNow.day() + days);
    return d;
}

OptionPtr call(double strike, const char* op, double price) {
    return test::heldOption("Call", strike).trade(op, price).expiring(kExpiry);
}

StockQuotePtr close(int daysBack, double price) {
    auto q = std::make_shared<stockQuote>();
    q->fecha = daysFromNow(-daysBack);
    q->close = price;
    return q;
}

QRgb px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

// A colour laid at 40 % over white.
QRgb overWhite(QRgb c) {
    auto mix = [](unsigned v) { return static_cast<QRgb>(std::lround(0.4 * v + 0.6 * 255)); };
    return mix((c >> 16) & 0xFF) << 16 | mix((c >> 8) & 0xFF) << 8 | mix(c & 0xFF);
}

bool near(QRgb a, QRgb b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

bool columnHas(const QImage& img, int x, int yFrom, int yTo, QRgb colour) {
    for (int y = yFrom; y <= yTo; ++y)
        if (px(img, x, y) == colour) return true;
    return false;
}

constexpr QRgb kWhite = 0xFFFFFF, kBlue = 0x0000FF, kEndPointColour = 0x0099CC;

// A bull call spread 50/55 (break-even 51.74, first sampled past it at 51.80) on a chain
// with two closes in its history: 52 ten days ago, 46 twenty days ago.
struct TimeChart : ::testing::Test {
    Chain chain;
    Strategy spread;
    TimeChartInput input;
    TimeChart() {
        chain.init();
        chain.bid = 50;
        chain.ask = 50.2;
        chain.span = 120;
        chain.close_min = 40;
        chain.close_max = 60;
        chain.expirations = {kExpiry};
        chain.quotes = {close(10, 52), close(20, 46)};
        spread.options = {call(50, "Buy", 2.0), call(55, "Sell", 0.5)};
        input.strategy = &spread;
        input.chain = &chain;
        input.curve.rfRate = 0.03;
        input.curve.now = kNow;
    }
    QImage draw(TimeChartState* state = nullptr) { return t_chart(kW, kH, input, state); }
};

} // namespace

TEST_F(TimeChart, ScalesFollowTheHistoryOrTheAsk) {
    spread.options.clear(); // no bands needed
    struct Case {
        double closeMin, closeMax, bid, ask;
        int span;
        double scaleX, scaleY;
    } cases[] = {
        {40, 60, 50, 50.2, 120, 4, 12},         // equal distances: 10 dollars fill half of 240 pixels
        {45, 70, 50, 50.2, 120, 4, 6},          // the larger distance, above
        {20, 55, 50, 50.2, 120, 4, 4},          // the larger distance, below
        {0, 0, 50, 60, 120, 4, 2},              // no history: the ask
        {0, 0, 40, 0, 120, 4, 3},               // no ask either: the bid
        {0, 0, 0, 0, 120, 4, 120},              // nothing quoted: one dollar
        {40, 60, 50, 50.2, 0, 480.0 / 730, 12}, // no span: two years
    };
    for (const Case& c : cases) {
        chain.close_min = c.closeMin;
        chain.close_max = c.closeMax;
        chain.bid = c.bid;
        chain.ask = c.ask;
        chain.span = c.span;
        TimeChartState state;
        draw(&state);
        EXPECT_DOUBLE_EQ(state.tScaleX, c.scaleX)
            << c.closeMin << ' ' << c.closeMax << ' ' << c.ask << ' ' << c.span;
        EXPECT_DOUBLE_EQ(state.tScaleY, c.scaleY)
            << c.closeMin << ' ' << c.closeMax << ' ' << c.ask << ' ' << c.span;
    }
}

TEST_F(TimeChart, NoStrategyOrNoChainLeavesThePictureBlank) {
    input.whiteBackground = false;
    for (int which = 0; which < 2; ++which) {
        TimeChartInput in = input;
        if (which == 0)
            in.strategy = nullptr;
        else
            in.chain = nullptr;
        TimeChartState state;
        const QImage img = t_chart(kW, kH, in, &state);
        EXPECT_EQ(px(img, 290, 100), kWhite) << which;
        EXPECT_EQ(px(img, 5, 5), kWhite) << which;
        EXPECT_EQ(state.tScaleY, 0) << which;
    }
    EXPECT_TRUE(spread.breeks.empty());
}

TEST_F(TimeChart, MonthLinesGridAxesAndTodayOnEitherBackground) {
    spread.options.clear(); // no bands over the lines
    // The first of December 2006 is 14 whole days back: x = 290 − 56.
    struct Case {
        bool white;
        QRgb background, grid, axis;
    } cases[] = {{true, 0xFFFFFF, 0xCCCCCC, 0x000000}, {false, 0x000000, 0x323232, 0xFFFFFF}};
    for (const Case& c : cases) {
        input.whiteBackground = c.white;
        const QImage img = draw();
        EXPECT_EQ(px(img, 5, 5), c.background);
        EXPECT_EQ(px(img, 234, 100), c.grid); // month line
        EXPECT_EQ(px(img, 236, 100), c.background);
        EXPECT_EQ(px(img, 100, 62), c.grid);  // first price grid row
        EXPECT_EQ(px(img, 290, 100), c.axis); // today
        EXPECT_EQ(px(img, 100, 170), c.axis); // the bid's row
        EXPECT_EQ(px(img, 50, 100), c.axis);  // the frame
    }
    // Over 125 days the first of October falls in the left margin (x 2): no line there.
    chain.span = 125;
    const QImage img = draw();
    EXPECT_EQ(px(img, 236, 100), 0x323232u); // the first of December, 14 days back at 3.84 a day
    EXPECT_EQ(px(img, 2, 100), 0x000000u);
}

TEST_F(TimeChart, BandsGreenAboveBreakEvenRedBelowUntilTheLastExpiration) {
    const QImage img = draw();
    ASSERT_EQ(spread.breeks.size(), 3u); // computed for this picture
    const QRgb red = overWhite(0xD90000), green = overWhite(0x00A900);
    struct Case {
        double day, price;
        QRgb expected;
    } cases[] = {
        {10, 45.5, red},     // below the break-even of 51.74
        {10, 58.5, green},   // above it
        {25, 40.5, red},     // near the bottom of the plot
        {25, 51.5, red},     // just below the break-even
        {25, 52.5, green},   // just above it
        {40, 45.5, kWhite},  // after the last expiration
        {-10, 55.5, kWhite}, // before today
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(px(img, dayX(c.day), priceY(c.price)), c.expected))
            << "day " << c.day << " price " << c.price << ": " << std::hex
            << px(img, dayX(c.day), priceY(c.price));
}

TEST_F(TimeChart, HistoryIsABlueLineLeftOfToday) {
    spread.options.clear();
    // Closes at (250, 146) and (210, 218): the line passes (230, 182).
    QImage img = draw();
    EXPECT_TRUE(columnHas(img, 230, 180, 184, kBlue));
    EXPECT_FALSE(columnHas(img, 230, 50, 178, kBlue));
    EXPECT_FALSE(columnHas(img, 270, 50, 290, kBlue)); // nothing after the newest close
    // Closes off the plot's left edge (x 10 and −30) are joined only towards newer closes
    // inside it.
    chain.quotes.push_back(close(70, 50.5));
    chain.quotes.push_back(close(80, 49.5));
    img = draw();
    EXPECT_TRUE(columnHas(img, 30, 0, kH - 1, kBlue));
    EXPECT_FALSE(columnHas(img, 5, 0, kH - 1, kBlue));
    TimeChartState state;
    img = draw(&state);
    EXPECT_FALSE(state.historyNote);
    // Without closes the past half says how to load them: black text in its upper quarter.
    chain.quotes.clear();
    img = draw(&state);
    EXPECT_FALSE(columnHas(img, 230, 50, 290, kBlue));
    EXPECT_TRUE(state.historyNote);
    int dark = 0; // the letters, smoothed at their edges
    for (int x = 60; x < 280; ++x)
        for (int y = 90; y < 130; ++y)
            dark += QColor(px(img, x, y)).lightness() < 100;
    EXPECT_GT(dark, 100);
}

TEST_F(TimeChart, PickTextsAndChartDate) {
    std::string fourCrossings = std::to_string(daysFromNow(10).totalSeconds());
    fourCrossings = "4 " + fourCrossings.insert(0, 15 - fourCrossings.size(), '0') +
                    " 40&&&b_r 45&&&r_g 55&&&g_r 60&&&r_b";
    struct Case {
        std::optional<int> x; // the picture x picked; none: no pick
        bool computedBands;   // else no positions and the hand-made day line above
        std::vector<const char*> texts;
        std::optional<DateTime> chartDate;
    } cases[] = {
        {330, true, {"25 Dec 06", "Breakeven #1 : US$ 51.80"}, daysFromNow(10)},
        {330, false, {"25 Dec 06", "Breakeven #1 : US$ 45.00", "Breakeven #2 : US$ 55.00"}, daysFromNow(10)},
        {230, true, {"30 Nov 06", "US$ 49.00"}, kNow}, // halfway between 46 and 52
        {240, true, {"2 Dec 06", "US$ 50.50"}, kNow},  // a quarter of the way back from 52
        {150, true, {"10 Nov 06"}, kNow},              // before the oldest close
        {std::nullopt, true, {}, std::nullopt},
    };
    const TimeFrame frame = timeFrame(kW, kH, chain, kNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x.value_or(-1));
        Strategy empty;
        empty.bliks = {fourCrossings};
        input.strategy = c.computedBands ? &spread : &empty;
        input.pick = c.x ? frame.momentAt(*c.x) : std::nullopt;
        TimeChartState state;
        const QImage img = draw(&state);
        std::vector<QString> expected;
        for (const char* t : c.texts)
            expected.push_back(QString::fromLatin1(t));
        EXPECT_EQ(state.pickTexts, expected);
        EXPECT_EQ(state.chartDate, c.chartDate);
        if (c.x)
            EXPECT_EQ(px(img, *c.x, 280), kBlue); // the pick stands where it was made
        else
            EXPECT_FALSE(columnHas(img, 330, 50, 290, kBlue));
    }
    // A moment past any calendar names no day.
    EXPECT_FALSE(frame.momentAt(1e15).has_value());
}

TEST_F(TimeChart, ExpirationArrowsStandOverTheirDays) {
    chain.expirations = {kExpiry, kLaterExpiry};
    for (bool white : {true, false}) {
        input.whiteBackground = white;
        const QImage img = draw();
        for (int day : {30, 50}) {
            const int x = dayX(day);                     // the arrow's box runs from x − 9 and from y 26
            EXPECT_EQ(px(img, x, 30), 0xFF0000u) << day; // shaft
            EXPECT_EQ(px(img, x - 4, 30), 0xFF0000u) << day;
            EXPECT_NE(px(img, x - 5, 30), 0xFF0000u) << day;
            EXPECT_EQ(px(img, x, 45), 0xFF0000u) << day; // head
            EXPECT_EQ(px(img, x - 7, 45), white ? kWhite : 0u) << day;
        }
    }
}

// Weeklies beside monthlies every few pixels: each date written is apart from the next,
// the others keep their arrows only.
TEST_F(TimeChart, ExpirationDatesThatWouldOverlapAreLeftOut) {
    chain.expirations.clear();
    for (int day = 1; day <= 55; day += 2) { // every other day: 8 pixels apart
        DateTime e = daysFromNow(day);
        e.setHour(23);
        e.setMinute(59);
        chain.expirations.push_back(e);
    }
    const QImage img = draw();
    // Columns with ink in the dates' rows, joined across the small gaps inside a date.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < kW; ++x) {
        bool ink = false;
        for (int y = 4; y < 26 && !ink; ++y)
            ink = px(img, x, y) != kWhite;
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= 3)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    ASSERT_GE(runs.size(), 3u);
    for (const auto& [from, to] : runs)
        EXPECT_LT(to - from, 70) << "dates run into one another from x " << from;
    // Every marker shows whole: one does not paint its box over the one before.
    for (int day = 1; day <= 55; day += 2)
        EXPECT_EQ(px(img, dayX(day), 30), 0xFF0000u) << day;
}

TEST_F(TimeChart, AnEndPointPredictsTheNearestExpirationAndThePriceAtItsHeight) {
    chain.expirations = {kExpiry, kLaterExpiry}; // markers at x 410 and 490
    struct Case {
        double x, y;
        bool withExpirations;
        int expiration; // −1: no prediction
        double price;
    } cases[] = {
        {450, 110, true, 0, 50.2 + 60.0 / 12}, // equally near both: the first
        {480, 146, true, 1, 50.2 + 24.0 / 12},
        {300, 170, true, 0, 50.2},
        {480, 146, false, -1, -1}, // nothing to aim at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        chain.expirations =
            c.withExpirations ? std::vector<DateTime>{kExpiry, kLaterExpiry} : std::vector<DateTime>{};
        const std::optional<Prediction> made = timeFrame(kW, kH, chain, kNow).predictionAt(chain, c.x, c.y);
        input.prediction = made;
        const QImage img = draw();
        ASSERT_EQ(made.has_value(), c.expiration >= 0);
        if (!made) continue;
        EXPECT_EQ(expirationOn(chain, made->day), c.expiration);
        EXPECT_NEAR(made->price, c.price, 1e-9);
        // The bar runs from today at the bid to the marker at the height of the price.
        const int x = dayX(c.expiration == 0 ? 30 : 50), y = static_cast<int>(c.y);
        EXPECT_EQ(px(img, x - 4, y), kEndPointColour);
        EXPECT_EQ(px(img, x, y), kWhite);
        EXPECT_EQ(px(img, (290 + x) / 2, (170 + y) / 2), kEndPointColour); // the bar
    }
}

TEST(TimeChartParts, RedArrow) {
    for (bool onBlack : {false, true}) {
        const QImage a = redarrow(onBlack);
        ASSERT_EQ(a.size(), QSize(18, 24));
        const QRgb box = onBlack ? 0x000000 : 0xFFFFFF;
        EXPECT_EQ(px(a, 5, 0), 0xFF0000u); // shaft, columns 5 to 12
        EXPECT_EQ(px(a, 12, 11), 0xFF0000u);
        EXPECT_EQ(px(a, 4, 5), box);
        EXPECT_EQ(px(a, 13, 5), box);
        EXPECT_EQ(px(a, 1, 12), 0xFF0000u); // head, narrowing to row 23
        EXPECT_EQ(px(a, 9, 22), 0xFF0000u);
        EXPECT_EQ(px(a, 2, 22), box);
    }
}

TEST(TimeChartParts, StrategyBarAndDots) {
    for (bool withBar : {true, false}) {
        QImage img(100, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        drawStratBar(p, 10, 30, 80, 30, withBar);
        p.end();
        const QRgb bar = withBar ? kEndPointColour : kWhite;
        EXPECT_EQ(px(img, 45, 30), bar); // the 4-pixel bar: rows 28 to 31
        EXPECT_EQ(px(img, 45, 28), bar);
        EXPECT_EQ(px(img, 45, 32), kWhite);
        EXPECT_EQ(px(img, 45, 27), kWhite);
        EXPECT_EQ(px(img, 10, 26), bar);             // start dot
        EXPECT_EQ(px(img, 80, 26), kEndPointColour); // end dot, always
        EXPECT_EQ(px(img, 84, 30), kEndPointColour);
        EXPECT_EQ(px(img, 86, 30), kWhite);
        EXPECT_EQ(px(img, 80, 30), kWhite); // white centres
        EXPECT_EQ(px(img, 79, 29), kWhite);
        EXPECT_EQ(px(img, 10, 30), kWhite);
    }
}

TEST(TimeChartParts, CanvasScrollsThePictureAndAddsScaleAndPendingEndPoint) {
    QImage picture(900, 340, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    picture.setPixel(150, 10, 0x123456);
    auto paint = [&](double scaleY, std::optional<QPointF> pending) {
        QImage img(300, 340, QImage::Format_RGB32);
        QPainter p(&img);
        TimeCanvas in;
        in.picture = &picture;
        in.offset = 100;
        in.bid = 50;
        in.tScaleY = scaleY;
        in.pendingEnd = pending;
        paintTimeCanvas(p, img.rect(), in);
        return img;
    };
    auto stripHasInk = [](const QImage& img) {
        for (int y = 150; y <= 172; ++y)
            for (int x = 250; x < 300; ++x)
                if (qGray(img.pixel(x, y)) < 128) return true;
        return false;
    };
    QImage img = paint(12, std::nullopt);
    EXPECT_EQ(px(img, 50, 10), 0x123456u); // picture x 150, scrolled by 100
    EXPECT_EQ(px(img, 249, 5), 0xFF00FFu);
    EXPECT_EQ(px(img, 250, 5), kWhite);                // the scale's strip
    EXPECT_TRUE(stripHasInk(img));                     // "50.00" on the bid's row, 170
    EXPECT_FALSE(stripHasInk(paint(0, std::nullopt))); // no scale without a build

    img = paint(12, QPointF(300, 100)); // an end point not yet confirmed: picture x 300 is canvas x 200
    EXPECT_EQ(px(img, 196, 100), kEndPointColour);
    EXPECT_EQ(px(img, 200, 100), kWhite);
    img = paint(12, std::nullopt); // confirmed: the picture draws its bar
    EXPECT_EQ(px(img, 196, 100), 0xFF00FFu);
}

TEST_F(TimeChart, ExportPaintsWhatTheCachedPictureShows) {
    input.pick = timeFrame(kW, kH, chain, kNow).momentAt(330);
    TimeChartState state;
    const QImage picture = draw(&state);
    // The canvas lies 20 pixels from the left of its surface, which it leaves alone.
    auto canvas = [&](const QImage* cached) {
        QImage img(330, kH, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        TimeCanvas in;
        in.picture = cached;
        in.input = &input;
        in.pictureWidth = kW;
        in.offset = 145;
        in.bid = chain.bid;
        in.tScaleY = state.tScaleY;
        paintTimeCanvas(p, QRect(20, 0, 290, kH), in);
        return img;
    };
    const QImage cached = canvas(&picture);
    EXPECT_EQ(px(cached, 20 + 330 - 145, 280), kBlue); // the pick line, scrolled
    EXPECT_EQ(px(cached, 19, 280), 0xFF00FFu);
    EXPECT_TRUE(cached == canvas(nullptr));
}
