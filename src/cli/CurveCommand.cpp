/*
 * Runs three subcommands. curve prints a strategy's sampled profit curve with its scales, cost and
 * break-evens, and in JSON also its sensitivities and outlook. chart paints the exercise, exit or
 * time chart canvas into a PNG and/or an SVG. timeblocks prints the time chart's bands. Each
 * subcommand first builds a Curve through buildCurve: it loads the chains, builds the portfolio,
 * makes the last chain the selected one, gives the positions to the strategy and samples its
 * points. chart needs a QGuiApplication before any painting.
 */
#include "charts/ProfitLossChart.h"
#include "charts/TimeChart.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Positions.h"
#include "cli/RecordJson.h"
#include "model/Format.h"
#include "model/Text.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <iostream>

namespace vexa::cli {
namespace {

// The strategy of every position, sampled for a chart of the given size as the document
// window does on a refresh: the selected chain is the last one loaded.
struct Curve {
    std::vector<ChainPtr> chains;
    Portfolio portfolio;
    Strategy strategy;
    CurveContext ctx;
    // The canvas of the exercise and exit charts in a window of the default size.
    double width = 564, height = 340;
    Drafting::PlotTransform plot;
    DateTime date;
    int mode = 0; // 0 exercise, 1 exit
};

// Reads "WxH": "800x600" gives 800 and 600 from the text on either side of the first 'x'. A side
// outside 120 to 20000 fails, but w and h are overwritten even then.
bool parseSize(const std::string& text, double& w, double& h) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    w = text::val(text.substr(0, x));
    h = text::val(text.substr(x + 1));
    return w >= 120 && h >= 120 && w <= 20000 && h <= 20000;
}

// `mode` 0 samples the curve at exercise, 1 on exit; --mode chooses when `mode` is -1.
Status buildCurve(const Args& args, Session& session, Curve& c, int mode = -1) {
    Result<std::vector<ChainPtr>> loaded = loadChains(args, session);
    if (!loaded.ok()) return Status::failure(loaded.message());
    c.chains = std::move(loaded).value();
    // The portfolio is built before the chain count is checked, so errors in the positions are
    // reported first.
    if (Status built = buildPortfolio(args, session, c.chains, c.portfolio); !built.ok()) return built;
    if (c.chains.empty()) return Status::failure("at least one --chain FILE is needed");
    // The chain loaded last is the selected chain for every price the chart reads.
    c.ctx.chain = c.chains.back().get();
    c.ctx.rfRate = session.prefs.rfRate;
    c.ctx.flatFee = session.prefs.flatFee;
    c.ctx.CperT = session.prefs.CperT;
    c.ctx.now = session.clock->now();
    if (args.has("size") && !parseSize(args.value("size"), c.width, c.height))
        return Status::failure("--size takes WxH, 120 to 20000 pixels each");
    const std::string modeName = args.value("mode", "exercise");
    // A mode passed in by the caller overrides --mode, even an invalid one; chart passes 1 or 0
    // according to its kind.
    if (mode < 0 && modeName != "exercise" && modeName != "exit")
        return Status::failure("--mode is exercise or exit");
    c.mode = mode >= 0 ? mode : (modeName == "exit" ? 1 : 0);
    c.date = c.ctx.now;
    if (args.has("date")) {
        c.date = DateTime::fromIso(args.value("date"));
        if (c.date.isNull()) return Status::failure("--date takes YYYY-MM-DD [HH:MM]");
    }
    // The strategy is reset, then takes the portfolio's assets and options before its points are
    // found.
    c.strategy.init();
    c.strategy.assets = c.portfolio.assets;
    c.strategy.options = c.portfolio.options;
    const double bid = c.ctx.bid();
    // Written as !(bid > 0) so that a NaN bid is rejected too, which bid <= 0 would let through.
    if (!(bid > 0)) return Status::failure("The chain has no bid to centre the chart on");
    // Sampling comes before forCurve, which receives the strategy with its points in place.
    c.strategy.findPoints(c.mode, c.date, c.ctx);
    c.plot = Drafting::PlotTransform::forCurve(c.strategy, bid, c.width, c.height, {});
    return {};
}

// Prices where the curve changes sign between two kept corners.
std::vector<double> breakEvens(const Curve& c) {
    std::vector<double> out;
    const auto& pts = c.strategy.points;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const curvePoint &a = pts[i], &b = pts[i + 1];
        // Only neighbours on opposite sides of zero give a break-even; a result of exactly 0
        // counts on the gain side.
        if ((a.result < 0) == (b.result < 0)) continue;
        if (c.mode == 0) {
            // The curve is straight between corners.
            out.push_back(a.assetValue +
                          (0 - a.result) * (b.assetValue - a.assetValue) / (b.result - a.result));
        } else {
            // Exit values are not straight between corners, so findBreakEven searches between
            // them. It is given the losing price first and the profitable one second, swapped here
            // when the curve falls.
            const bool lossFirst = a.result < 0;
            out.push_back(c.strategy.findBreakEven(0, c.date, lossFirst ? a.assetValue : b.assetValue,
                                                   lossFirst ? b.assetValue : a.assetValue, c.ctx));
        }
    }
    return out;
}

} // namespace

int runCurve(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    auto session = std::move(made).value();
    Curve c;
    if (const Status built = buildCurve(args, *session, c); !built.ok()) return fail(built.message());
    const std::vector<double> be = breakEvens(c);
    const double cost = c.strategy.findCost();
    if (session->json) {
        JsonWriter j;
        j.beginObject()
            .value("scaleX", c.plot.scaleX())
            .value("scaleY", c.plot.scaleY())
            .value("cost", cost)
            .value("maxValue", c.strategy.maxValue)
            .value("minValue", c.strategy.minValue);
        // The strategy's sensitivities as of the chart date.
        writeSensitivities(j, c.strategy.sensitivities(c.date, c.ctx));
        // What it may be expected to do by the date the curve values at.
        const double years = Drafting::chartYears(
            c.strategy, c.ctx.now, c.mode == 0 ? std::nullopt : std::optional<DateTime>(c.date));
        const Drafting::ChartOutlook outlook = Drafting::chartOutlook(c.strategy, c.mode != 0, c.ctx, years);
        // Writes one outlook figure under `key` as an implied and a historical value, null when
        // that outlook is absent; the member pointer chooses chanceOfProfit or expectedResult.
        auto both = [&](const char* key, double Outlook::*figure) {
            j.beginObject(key);
            if (outlook.implied)
                j.value("implied", (*outlook.implied).*figure);
            else
                j.null("implied");
            if (outlook.historical)
                j.value("historical", (*outlook.historical).*figure);
            else
                j.null("historical");
            j.endObject();
        };
        both("chanceOfProfit", &Outlook::chanceOfProfit);
        both("expectedResult", &Outlook::expectedResult);
        j.beginArray("points");
        for (const curvePoint& p : c.strategy.points)
            j.beginObject()
                .value("assetValue", p.assetValue)
                .value("result", p.result)
                .value("x", c.plot.x(p.assetValue))
                .value("y", c.plot.y(p.result))
                .endObject();
        j.endArray().beginArray("breakEven");
        for (double v : be)
            j.value({}, v);
        j.endArray().endObject();
        std::cout << j.text() << '\n';
        return 0;
    }
    std::cout << "scaleX " << decimalText(c.plot.scaleX()) << "\nscaleY " << decimalText(c.plot.scaleY())
              << "\ncost   " << formatNumber(cost, "#.00;(#.00)") << "\n\n";
    std::printf("%12s %12s %9s %9s\n", "price", "result", "x", "y");
    for (const curvePoint& p : c.strategy.points)
        std::printf("%12s %12s %9.2f %9.2f\n", money(p.assetValue).c_str(),
                    formatNumber(p.result, "#.00;(#.00)").c_str(), c.plot.x(p.assetValue),
                    c.plot.y(p.result));
    std::cout << "\nbreak-even:";
    for (double v : be)
        std::cout << ' ' << money(v);
    std::cout << '\n';
    return 0;
}

// Paints the canvas of the chart `kind` exactly as the document window's page does.
void paintChartCanvas(QPainter& painter, const QSize& size, const std::string& kind, Curve& c,
                      const Args& args, const Session& session) {
    const QRect canvas(QPoint(0, 0), size);
    const Preference& prefs = session.prefs;
    if (kind == "time") {
        Drafting::TimeChartInput in;
        in.strategy = &c.strategy;
        in.chain = c.chains.back().get();
        in.curve = c.ctx;
        in.exitMode = args.has("exit-bands");
        in.whiteBackground = prefs.background;
        in.font = QString::fromStdString(prefs.userFont);
        // The day slider stands in the middle of its range: today mid-canvas.
        const int offset = size.width();
        if (args.has("click"))
            in.pick = Drafting::timeFrame(3 * size.width(), size.height(), *in.chain, c.ctx.now)
                          .momentAt(offset + text::val(args.value("click")));
        Drafting::TimeChartState state;
        // The build's state hands its vertical scale to the canvas, whose price scale must match
        // the picture.
        const QImage picture = Drafting::t_chart(3 * size.width(), size.height(), in, &state);
        Drafting::TimeCanvas tc;
        tc.picture = &picture;
        tc.offset = offset;
        tc.bid = in.chain->bid;
        tc.tScaleY = state.tScaleY;
        tc.whiteBackground = in.whiteBackground;
        tc.font = in.font;
        Drafting::paintTimeCanvas(painter, canvas, tc);
        return;
    }
    Drafting::ChartInput in;
    in.strategy = &c.strategy;
    in.plot = c.plot;
    in.bid = c.ctx.bid();
    in.ask = c.ctx.chain->ask;
    in.rfRate = c.ctx.rfRate;
    in.aveVol = c.ctx.aveVol();
    in.histVol = c.ctx.chain->histVol;
    in.whiteBackground = prefs.background;
    in.font = QString::fromStdString(prefs.userFont);
    // The window is never narrower than 800 pixels, where labels are 10 pixels high.
    in.textSize = 10;
    if (args.has("click"))
        in.markedPrice = c.plot.price(text::val(args.value("click")) + Drafting::margin / 2.0);
    in.sensitivities = c.strategy.sensitivities(c.date, c.ctx);
    in.years = Drafting::chartYears(c.strategy, c.ctx.now,
                                    kind == "exit" ? std::optional<DateTime>(c.date) : std::nullopt);
    in.outlook = Drafting::chartOutlook(c.strategy, kind == "exit", c.ctx, in.years);
    if (kind == "exit") {
        Drafting::ExitCanvas exit{&c.ctx, {}};
        // The exit canvas gets a chart date only when --date was given; otherwise it keeps its
        // default.
        if (args.has("date")) exit.chartDate = c.date;
        Drafting::paintCanvas(painter, canvas, in, true, c.ctx.now, &exit);
    } else {
        Drafting::paintCanvas(painter, canvas, in, true, c.ctx.now);
    }
}

int runChart(const Args& args) {
    const std::string kind = args.positional().size() == 1 ? args.positional().front() : std::string();
    if (kind != "exercise" && kind != "exit" && kind != "time")
        return fail("chart takes the kind of chart: exercise, exit or time");
    if (!args.has("png") && !args.has("svg")) return fail("chart needs --png FILE or --svg FILE");
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    auto session = std::move(made).value();
    Curve c;
    // The time chart's canvas is smaller than the other charts'. It is set before buildCurve,
    // which may replace it with --size.
    if (kind == "time") c.width = 580, c.height = 325; // the time chart's canvas
    // chart ignores --mode and goes by kind: exit samples at exit, and the others, time included,
    // at exercise.
    if (const Status built = buildCurve(args, *session, c, kind == "exit" ? 1 : 0); !built.ok())
        return fail(built.message());
    const QSize size(static_cast<int>(c.width), static_cast<int>(c.height));

    // Text needs a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must live as long as app.
    int argc = 1;
    char name[] = "vexa-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    // With both --png and --svg, the canvas is painted twice, once for each target, from the same
    // curve.
    if (args.has("png")) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        paintChartCanvas(painter, size, kind, c, args, *session);
        painter.end();
        if (!image.save(QString::fromStdString(args.value("png")), "PNG"))
            return fail("Cannot write " + args.value("png"));
    }
    if (args.has("svg")) {
        QSvgGenerator svg;
        svg.setFileName(QString::fromStdString(args.value("svg")));
        svg.setSize(size);
        // The view box equals the size, so one SVG unit is one canvas pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter;
        if (!painter.begin(&svg)) return fail("Cannot write " + args.value("svg"));
        paintChartCanvas(painter, size, kind, c, args, *session);
        // Both begin and end must succeed for the SVG to count as written.
        if (!painter.end()) return fail("Cannot write " + args.value("svg"));
    }
    return 0;
}

int runTimeBlocks(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    auto session = std::move(made).value();
    Curve c;
    if (const Status built = buildCurve(args, *session, c); !built.ok()) return fail(built.message());
    // The time chart's canvas, and its vertical scale without price history: half the plot
    // height for the ask.
    double width = 580, height = 325;
    if (args.has("size") && !parseSize(args.value("size"), width, height)) return fail("--size takes WxH");
    const double margin = Drafting::margin;
    // The scale fills half the plot's height with the ask, as timeFrame does without history: 0.5
    // × (height − 2 × margin) / ask pixels per dollar.
    const double tScaleY = 0.5 * (height - 2 * margin) / c.ctx.chain->ask;
    // Inverting the scale gives the ask back whenever the scale is nonzero and finite (an ask of
    // 50 gives 50); a zero scale passes 0. --exit makes the bands from exit results.
    c.strategy.makeTimeBlocks(c.ctx, tScaleY != 0 ? 0.5 * (height - 2 * margin) / tScaleY : 0,
                              args.has("exit"));
    if (session->json) {
        JsonWriter j;
        j.beginObject().beginArray("bliks");
        for (const std::string& b : c.strategy.bliks)
            j.value({}, b);
        j.endArray().beginArray("breeks");
        for (const TimeBreak& b : c.strategy.breeks) {
            j.beginObject()
                .value("segment", b.segment)
                .value("lowColor", static_cast<std::int32_t>(b.lowColor));
            j.value("highColor", static_cast<std::int32_t>(b.highColor))
                .value("firstdate", b.firstdate.toIso())
                .value("secondDate", b.secondDate.toIso());
            j.beginArray("dot");
            for (const std::string& d : b.dot)
                j.value({}, d);
            j.endArray().endObject();
        }
        j.endArray().endObject();
        std::cout << j.text() << '\n';
        return 0;
    }
    std::cout << "bliks (" << c.strategy.bliks.size() << ")\n";
    for (const std::string& b : c.strategy.bliks)
        std::cout << "  " << b << '\n';
    std::cout << "breeks (" << c.strategy.breeks.size() << ")\n";
    for (const TimeBreak& b : c.strategy.breeks) {
        char colours[64];
        // Each colour is printed as six hex digits, so 0xFF0000 prints as #FF0000.
        std::snprintf(colours, sizeof colours, "#%06X/#%06X", b.lowColor, b.highColor);
        std::cout << "  segment " << b.segment << " " << colours << " from " << b.firstdate.toIso() << " to "
                  << b.secondDate.toIso() << ", " << b.dot.size() << " dots\n";
    }
    return 0;
}

} // namespace vexa::cli
