// Writes the generated part of the seed corpora: every kind of file the fuzz targets read,
// as the project's own generators and writers make it.
//   fuzz-seeds OUTDIR   (one folder per target below OUTDIR)
#include "FuzzSupport.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DataFolder.h"
#include "marketdata/SampleQuotes.h"
#include "model/Format.h"
#include "model/Months.h"
#include "portfolio/Trade.h"
#include "storage/PortfolioFile.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"
#include "storage/XmlDocument.h"
#include "support/DelayedAnswers.h"

#include <QDir>
#include <cstring>
#include <sstream>
#include <zip.h>

using namespace vexa;

namespace {

// The output root, set once from the command line before any save.
QString outDir;

// Each target gets its own subfolder under the output root, created when needed. The bytes are
// written with fuzz::writeInput, the same writer the file targets use for their inputs.
void save(const char* target, const char* name, const QByteArray& bytes) {
    const QString folder = outDir + QLatin1Char('/') + QString::fromUtf8(target);
    QDir().mkpath(folder);
    fuzz::writeInput(folder + QLatin1Char('/') + QString::fromUtf8(name),
                     reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size()));
}
void save(const char* target, const char* name, const std::string& text) {
    save(target, name, QByteArray::fromStdString(text));
}
// Line lists are joined by the XML writers' own joiner before saving.
void save(const char* target, const char* name, const std::vector<std::string>& lines) {
    save(target, name, xmlfile::joinLines(lines));
}

// A zip archive of `entries` (name, text), stored or deflated.
QByteArray zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate) {
    // The archive is built in a scratch file, removed first and truncated on open, then read back
    // whole. Each entry gets a UTF-8 name, the chosen compression and a fixed modification time,
    // so the seeds come out the same on every run. The buffer sources do not copy, so the entries'
    // texts must stay alive until zip_close.
    const QString path = fuzz::scratchPath("seed.zip");
    QFile::remove(path);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, text] : entries) {
        zip_source_t* source = zip_source_buffer(z, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), 1166193000, 0); // the day's 14:30 UTC
    }
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

std::string historyLines(const DateTime& newest, int days) {
    std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (int i = 0; i < days; ++i) {
        DateTime d = newest;
        d.setDay(newest.day() - 7 * i);
        const double close = 50 + i % 5;
        out += std::to_string(d.day()) + "-" + Globals::monthText(d.month(), "Short") + "-" +
               formatNumber(d.year() % 100, "00") + ",50," + decimalText(close + 1.25) + "," +
               decimalText(close - 1.5) + "," + decimalText(close) + "," + std::to_string(1000 * (i + 1)) +
               "," + decimalText(close) + "\n";
    }
    return out;
}

// Matches the number_mask target's input layout: the double's raw bytes in host order, then the
// mask text.
QByteArray maskInput(double value, const std::string& mask) {
    QByteArray bytes(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes + QByteArray::fromStdString(mask);
}

} // namespace

int main(int argc, char** argv) {
    // Any argument count other than one folder ends with exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds OUTDIR\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    // One fixed moment serves every seed, the same one the targets read with.
    const DateTime now = fuzz::fuzzNow();

    // Quote files.
    SampleSpec sample;
    sample.now = now;
    sample.expirations = 2;
    sample.strikes = 3;
    const std::string quotes = makeSampleQuotes(sample);
    save("cboe_quotes", "sample-xyz.dat", quotes);
    // The second sample is an index underlying whose name holds spaces, parentheses and '&', with
    // one expiration of two strikes.
    sample.underlying = "^SPX (S&P 500 INDEX)";
    sample.price = 1400;
    sample.expirations = 1;
    sample.strikes = 2;
    save("cboe_quotes", "sample-spx.dat", makeSampleQuotes(sample));

    // A day of end-of-day data, its files alone and as the archive they come in.
    const SampleEodDay eod = makeSampleEodDay(now, {{"XYZ", "XYZ CORP", 50.0}, {"ABC", "ABC INC", 20.0}});
    save("eod_options", "sample-day.txt", eod.options);
    save("stock_file", "sample-day.txt", eod.stocks);
    const std::string stocks = stockFileName(now), options = optionFileName(now), top = dayFolderName(now);
    save("day_archive", "flat-deflated.zip", zipOf({{stocks, eod.stocks}, {options, eod.options}}, true));
    save("day_archive", "in-folder-stored.zip",
         zipOf({{top + "/", ""}, {top + "/" + stocks, eod.stocks}, {top + "/" + options, "XYZ\n"}}, false));

    // 52 weekly rows.
    save("historical", "weekly-year.csv", historyLines(now, 52));

    // Answers of the delayed-quote service: an equity with weeklies, monthlies, minis and a
    // blank quote; an index without a quote of its own; daily prices.
    save("delayed_quotes", "equity.json", test::delayedAnswer(test::equity(), test::equityOptions()));
    save("delayed_quotes", "index.json", test::delayedAnswer(test::spx(), test::indexOptions()));
    save("delayed_quotes", "daily-prices.json", test::dailyPricesAnswer("XYZ", now, 40, 50));

    // The settings files as the application writes them.
    Preference prefs;
    // First-start values under an example folder, then a login and two marks, so the written file
    // carries values that differ from the defaults.
    prefs.setFirstStartValues("/home/user/Additional Data");
    prefs.brindle_login = "user";
    MenuMarks marks;
    marks.viewDecimal = true;
    marks.showExitProfits = true;
    save("prefs_file", "General.xml", FileHandling::writeXMLPrefs(prefs, marks));
    // The portfolio target also opens preference, calendar and asset-list files, so each of these
    // goes to it as well.
    save("portfolio_file", "General.xml", FileHandling::writeXMLPrefs(prefs, marks));

    // Two calendar kinds, each with expiration moments on days 17, 18 and 19 of months 1, 2 and 3.
    std::vector<ExpirationDatePtr> calendar;
    for (const char* type : {"cboe", "index"}) {
        auto entry = std::make_shared<ExpirationDate>();
        entry->init();
        entry->type = type;
        for (int month = 1; month <= 3; ++month)
            entry->fechas.push_back(FileHandling::expirationMoment(2007, month, 16 + month));
        calendar.push_back(entry);
    }
    save("calendar_file", "ExpCalendar.xml", FileHandling::calendarLines(calendar, now));
    save("portfolio_file", "ExpCalendar.xml", FileHandling::calendarLines(calendar, now));

    std::vector<UnderlyingKindPtr> kinds;
    (void)FileHandling::readKinds(QStringLiteral(VEXA_DATA_DIR "/AssetList.xml"), kinds);
    save("asset_list", "AssetList.xml", FileHandling::assetListLines(kinds));
    save("portfolio_file", "AssetList.xml", FileHandling::assetListLines(kinds));

    std::vector<StrategyPtr> strategies;
    (void)FileHandling::readStrategies(QStringLiteral(VEXA_DATA_DIR "/strategies.xml"), strategies);
    // At most the first three templates are kept.
    strategies.resize(std::min<std::size_t>(strategies.size(), 3));
    save("strategies_file", "three-templates.xml", FileHandling::strategiesLines(strategies));

    // A portfolio of a stock, a call and a put of the sample chain.
    fuzz::Market market;
    std::istringstream in(quotes);
    // The sample quotes are read back as a chain. If that fails, the portfolio stays empty and is
    // saved as it is.
    const ChainResult read = Globals::writeoptions(in, market.context());
    Portfolio portfolio;
    if (read.ok()) {
        const Chain& chain = *read.value();
        TradeTicket stock;
        stock.kind = OpKind::BuyStock;
        stock.quantity = 100;
        stock.price = chain.ask;
        recordTrade(portfolio, chain, stock, now);
        // For a bought call and a sold put, the first loaded option of each type becomes a
        // 2-contract trade at the proposed price, with commission from the preferences. If the
        // chain has no option of a type, that trade is left out.
        for (const auto& [kind, type] : {std::pair{OpKind::BuyCalls, "Call"}, {OpKind::SellPuts, "Put"}}) {
            for (std::size_t i = 0; i < chain.loadedOptions.size(); ++i) {
                if (chain.loadedOptions[i]->type != type) continue;
                TradeTicket t;
                t.kind = kind;
                t.optionIndex = static_cast<int>(i);
                t.quantity = 2;
                t.price = proposedPrice(chain, t);
                t.commission = newCommission(market.prefs, t.quantity);
                recordTrade(portfolio, chain, t, now);
                break;
            }
        }
    }
    save("portfolio_file", "three-positions.xml", FileHandling::writeXMLPortfolio(portfolio, now));

    // Figures and masks of the tables and charts.
    const std::pair<double, const char*> masks[] = {{2.675, "#.00"},
                                                    {-1234.5, "#,##0.00;(#,##0.00);\\z\\e\\r\\o"},
                                                    {0.0, "#,##0.00;(#,##0.00);\\z\\e\\r\\o"},
                                                    {0.4567, "0.0%"},
                                                    {12, "# \\ \\d\\a\\y\\s"},
                                                    {1e300, "$#,##0"},
                                                    {-0.004, "#.##"},
                                                    {7, "00"}};
    // The seeds are named mask-1 onward, in table order.
    int n = 0;
    for (const auto& [value, mask] : masks)
        save("number_mask", ("mask-" + std::to_string(++n)).c_str(), maskInput(value, mask));
    return 0;
}
