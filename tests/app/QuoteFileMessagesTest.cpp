/*
 * GoogleTest cases for the messages that "Load CBOE Data" gives for files it cannot read as quote
 * files, for a file cut off in its last line, and for an index quoted without a bid and an ask.
 * Each case loads a file into a window, then checks the messenger's text and how many chains were
 * loaded.
 */
#include "AppFixture.h"
#include "marketdata/CboeReader.h"
#include "model/Months.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace vexa;

namespace {

// What the user is told about a file given to "Load CBOE Data" that is no quote file, or
// one that is read with something to say.
class QuoteFileMessages : public AppFixture {
protected:
    void load(MainWindow& w, const QString& path) { app->LoadData(w.myIndex, 2, path); }
    // Counts the entries of the window's CurrentAsset combo box, one for each loaded chain.
    int rows(MainWindow& w) { return control<QComboBox>(w, "CurrentAsset")->count(); }
};

} // namespace

TEST_F(QuoteFileMessages, FilesThatAreNoQuoteFilesAreNamedWithTheReason) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("June.dat")));
    const std::pair<QString, std::string> cases[] = {
        {dir.filePath(QStringLiteral("June.dat")),
         "\u201CJune.dat\u201D is a folder, not a CBOE quote file. Please select a quote file."},
        {writeFile(QStringLiteral("chart.dat"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         "The file \u201C"
         "chart.dat\u201D is not a CBOE quote file: it holds binary data, not text."},
        // Opened, but every read fails.
        {QStringLiteral("/proc/self/mem"), "The file \u201Cmem\u201D cannot be read (input/output error)."},
    };
    MainWindow& w = openWindow();
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path.toStdString());
        messenger.seen.clear();
        load(w, path);
        EXPECT_EQ(messenger.seen, std::vector<std::string>{message});
        EXPECT_TRUE(w.doc().chains().empty());
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(QuoteFileMessages, CutOffFileLoadsItsCompleteLinesAndSaysSo) {
    QFile whole(writeQuotes(QStringLiteral("whole.dat"), "AAA INC (AAA)", 1));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    std::string body = whole.readAll().toStdString();
    // Dropping 12 bytes ends the file in the middle of the last line's put.
    body.resize(body.size() - 12); // into the last line's put
    MainWindow& w = openWindow();

    load(w, writeFile(QStringLiteral("cut.dat"), body));

    ASSERT_EQ(w.doc().chains().size(), 1u);
    EXPECT_EQ(rows(w), 1);
    const std::size_t read = w.doc().chains()[0]->loadedOptions.size();
    EXPECT_GT(read, 0u);
    // The message reports how many options came from the complete lines.
    EXPECT_EQ(messenger.seen,
              std::vector<std::string>{"This quote file is incomplete: its last line is cut off. " +
                                       std::to_string(read) + " options were read from its complete lines."});
}

TEST_F(QuoteFileMessages, IndexWithoutBidAndAskIsLoadedAtItsLastPriceAndSaysSo) {
    // The quote time is taken from the fixture clock so that the file counts as fresh; its bid and
    // ask are 0.
    const DateTime now = clock.now();
    const std::string body =
        "^SPX (S&P 500 INDEX),5117.09,+30.02,\n" + Globals::monthText(now.month(), "Short") + " " +
        std::to_string(now.day()) + " " + std::to_string(now.year()) +
        " @ 11:30 ET,Bid,0,Ask,0,Size,0x0,Vol,0,\n" +
        "Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Strike,Puts,Last "
        "Sale,Net,Bid,Ask,"
        "Vol,IV,Delta,Gamma,Open Int\n"
        "04/19/2024,SPX240419C05100000,95.0,5.0,92.1,97.9,310,0.1402,0.5630,0.0024,8800,5100.00,"
        "SPX240419P05100000,76.0,-8.0,73.2,78.6,290,0.1455,-0.4371,0.0024,9100\n";
    MainWindow& w = openWindow();

    load(w, writeFile(QStringLiteral("spx.dat"), body));

    ASSERT_EQ(w.doc().chains().size(), 1u);
    EXPECT_DOUBLE_EQ(w.doc().chains()[0]->bid, 5117.09);
    EXPECT_EQ(w.doc().chains()[0]->loadedOptions.size(), 2u);
    EXPECT_EQ(messenger.seen,
              std::vector<std::string>{"The underlying's bid or ask is missing from this file; its "
                                       "last price, 5117.09, stands for both."});
}
