#include "AppFixture.h"
#include "marketdata/CboeReader.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <stdexcept>

using namespace vexa;

namespace {

class LoadData : public AppFixture {
protected:
    QComboBox& rows(MainWindow& w) { return *control<QComboBox>(w, "CurrentAsset"); }
    QTabWidget& tabs(MainWindow& w) { return *control<QTabWidget>(w, "Shifter"); }

    std::vector<std::string> rowTexts(MainWindow& w) {
        std::vector<std::string> texts;
        for (int i = 0; i < rows(w).count(); ++i)
            texts.push_back(rows(w).itemText(i).toStdString());
        return texts;
    }

    void load(MainWindow& w, const QString& path) { app->LoadData(w.myIndex, 2, path); }

    // The window's chains and rows agree, one row per chain in the same order.
    void expectRowsMatchChains(MainWindow& w) {
        ASSERT_EQ(rows(w).count(), static_cast<int>(w.doc().chains().size()));
        for (std::size_t i = 0; i < w.doc().chains().size(); ++i)
            EXPECT_EQ(rows(w).itemText(static_cast<int>(i)).toStdString(), w.doc().chains()[i]->asset) << i;
    }

    void expectIdle(MainWindow& w) {
        EXPECT_FALSE(control<QProgressBar>(w, "togo")->isVisible());
        EXPECT_FALSE(control<QProgressBar>(w, "Arrows")->isVisible());
        EXPECT_TRUE(w.isVisible());
    }
};

const std::string kAaa = "AAA INC (AAA)";
const std::string kBbb = "BBB INC (BBB)";

} // namespace

TEST_F(LoadData, MergesEachChainIntoTheWindowByUnderlyingAndDate) {
    struct Quote {
        std::string underlying;
        int hoursAgo;
    };
    struct Case {
        const char* name;
        std::vector<Quote> before;
        Quote loaded;
        std::vector<std::string> rows;
        int newAt; // where the loaded chain ends up, −1 when the window keeps its own
    };
    const std::vector<Case> cases = {
        {"new underlying is appended", {{kAaa, 2}}, {kBbb, 1}, {"AAA INC (AAA)", "BBB INC (BBB)"}, 1},
        {"older chain is replaced in place, whatever the case of its name",
         {{kAaa, 5}, {kBbb, 5}},
         {"Aaa Inc (AAA)", 1},
         {"Aaa Inc (AAA)", "BBB INC (BBB)"},
         0},
        {"equally new chain is kept",
         {{kAaa, 3}, {kBbb, 3}},
         {kAaa, 3},
         {"AAA INC (AAA)", "BBB INC (BBB)"},
         -1},
        {"newer chain is kept", {{kAaa, 1}}, {kAaa, 4}, {"AAA INC (AAA)"}, -1},
    };
    int fileNumber = 0;
    auto fileFor = [&](const Quote& q) {
        return writeQuotes(QStringLiteral("q%1.dat").arg(++fileNumber), q.underlying, q.hoursAgo);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& w = openWindow();
        for (const Quote& q : c.before)
            load(w, fileFor(q));
        ASSERT_EQ(w.doc().chains().size(), c.before.size());
        const std::vector<ConstChainPtr> previous = w.doc().chains();
        tabs(w).setCurrentIndex(0);

        load(w, fileFor(c.loaded));

        EXPECT_TRUE(messenger.seen.empty());
        EXPECT_EQ(rowTexts(w), c.rows);
        expectRowsMatchChains(w);
        for (std::size_t i = 0; i < w.doc().chains().size(); ++i) {
            const bool isNew = static_cast<int>(i) == c.newAt;
            const bool wasThere = i < previous.size() && w.doc().chains()[i] == previous[i];
            EXPECT_EQ(wasThere, !isNew) << i;
        }
        EXPECT_EQ(rows(w).currentIndex(), rows(w).count() - 1);
        EXPECT_EQ(tabs(w).currentIndex(), 3);
        EXPECT_EQ(tabs(w).tabText(3), QStringLiteral("Options Chain"));
        expectIdle(w);
    }
}

TEST_F(LoadData, RejectedFileKeepsEveryWindowsChainsAndTheApplicationRuns) {
    struct Case {
        const char* name;
        QString path;
        QuoteReader reader; // the real one when empty
        std::string message;
    };
    const QString anyFile = writeFile(QStringLiteral("any.dat"), "x");
    const std::vector<Case> cases = {
        {"too old", writeQuotes(QStringLiteral("old.dat"), kAaa, 201), {}, kQuoteFileTooOld},
        {"no quote time",
         writeFile(QStringLiteral("junk.dat"), "\x01\x02 not a quote file\r\n,,,,\r\n"),
         {},
         kNotAQuoteFile},
        {"empty",
         writeFile(QStringLiteral("empty.dat"), ""),
         {},
         "The file \u201C"
         "empty.dat\u201D is empty"},
        {"reader fails", anyFile,
         [](std::istream&, const MarketContext&, ProgressSink*) {
             return ChainResult::failure(kWriteOptionsFailed);
         },
         kWriteOptionsFailed},
        {"reader throws", anyFile,
         [](std::istream&, const MarketContext&, ProgressSink*) -> ChainResult {
             throw std::runtime_error("bad");
         },
         kWriteOptionsFailed},
    };
    MainWindow& other = openWindow();
    load(other, writeQuotes(QStringLiteral("other.dat"), kBbb, 1));
    MainWindow& w = openWindow();
    load(w, writeQuotes(QStringLiteral("mine.dat"), kAaa, 1));
    const std::vector<ConstChainPtr> otherChains = other.doc().chains();
    const std::vector<ConstChainPtr> myChains = w.doc().chains();
    const QuoteReader realReader = app->loader().readQuotes;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messenger.seen.clear();
        app->loader().readQuotes = c.reader ? c.reader : realReader;
        tabs(w).setCurrentIndex(1);

        const std::size_t questions = confirmed.size();
        load(w, c.path);

        if (std::string(c.name) == "too old") {
            // Asked whether to read it as of its quote time, which the fixture cancels.
            EXPECT_EQ(confirmed.size(), questions + 1);
            EXPECT_TRUE(messenger.seen.empty());
        } else {
            // The message, which may go on with details.
            ASSERT_EQ(messenger.seen.size(), 1u);
            EXPECT_EQ(messenger.seen[0].rfind(c.message, 0), 0u) << messenger.seen[0];
        }
        EXPECT_EQ(w.doc().chains(), myChains);
        EXPECT_EQ(rowTexts(w), std::vector<std::string>{kAaa});
        EXPECT_EQ(other.doc().chains(), otherChains);
        EXPECT_EQ(rowTexts(other), std::vector<std::string>{kBbb});
        EXPECT_EQ(tabs(w).currentIndex(), 3); // a file was read, if in vain
        expectIdle(w);
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(app->registry.OW.size(), 2u);
    }
}

TEST_F(LoadData, SourcesAndMissingFiles) {
    struct Case {
        const char* name;
        int source;
        bool quoteDataInAppFolder;
        bool givenFileExists;              // source 2: the given file, else a missing path
        std::vector<bool> dialogGivesFile; // one entry per expected dialog: a good file or a cancel
        bool notFound;                     // the not-found message (and beep) comes first
    };
    const std::vector<Case> cases = {
        {"QuoteData.dat in the application folder", 0, true, false, {}, false},
        {"no QuoteData.dat, then chosen", 0, false, false, {true}, true},
        {"chosen in the dialog", 1, false, false, {true}, false},
        {"dialog cancelled", 1, false, false, {false}, false},
        {"given file", 2, false, true, {}, false},
        {"given file missing, then chosen", 2, false, false, {true}, true},
        {"given file missing, dialog cancelled", 2, false, false, {false}, true},
    };
    const QString good = writeQuotes(QStringLiteral("chosen.dat"), kAaa, 1);
    const QString quoteData = dir.filePath(QStringLiteral("QuoteData.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messenger.seen.clear();
        messenger.beeps = 0;
        dialogTypes.clear();
        dialogAnswers.clear();
        for (bool givesFile : c.dialogGivesFile)
            dialogAnswers.push_back(givesFile ? good : QString());
        QFile::remove(quoteData);
        if (c.quoteDataInAppFolder) QFile::copy(good, quoteData);
        const QString given = c.givenFileExists ? good : dir.filePath(QStringLiteral("missing.dat"));
        MainWindow& w = openWindow();
        tabs(w).setCurrentIndex(0);

        app->LoadData(w.myIndex, c.source, c.source == 2 ? given : QString());

        const bool loaded = c.dialogGivesFile.empty() || c.dialogGivesFile.back();
        EXPECT_EQ(w.doc().chains().size(), loaded ? 1u : 0u);
        EXPECT_EQ(tabs(w).currentIndex(), loaded ? 3 : 0);
        EXPECT_EQ(dialogTypes, std::vector<QString>(c.dialogGivesFile.size(), QStringLiteral("CBOE File 1")));
        const std::vector<std::string> expected =
            c.notFound ? std::vector<std::string>{kQuoteFileNotFound} : std::vector<std::string>{};
        EXPECT_EQ(messenger.seen, expected);
        EXPECT_EQ(messenger.beeps, c.notFound ? 1 : 0);
        expectIdle(w);
    }
}

TEST_F(LoadData, ProgressBarSpansTheFileWhileItIsRead) {
    const QString path = writeQuotes(QStringLiteral("q.dat"), kAaa, 1);
    MainWindow& w = openWindow();
    auto* togo = control<QProgressBar>(w, "togo");
    auto* arrows = control<QProgressBar>(w, "Arrows");
    bool busyShown = false, barShown = false;
    int maximum = -1, valueAtEnd = -1;
    app->loader().readQuotes = [&](std::istream& in, const MarketContext& context, ProgressSink* progress) {
        busyShown = arrows->isVisible();
        barShown = togo->isVisible();
        maximum = togo->maximum();
        ChainResult result = Globals::writeoptions(in, context, progress);
        valueAtEnd = togo->value();
        return result;
    };

    load(w, path);

    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(maximum, QFileInfo(path).size());
    // Line ends are not counted, so the bar stops a little short of its end.
    EXPECT_GT(valueAtEnd, maximum * 9 / 10);
    EXPECT_LT(valueAtEnd, maximum);
    expectIdle(w);
}

TEST_F(LoadData, WindowClosedWhileItsFileIsReadIsLeftAlone) {
    MainWindow& stays = openWindow();
    QPointer<MainWindow> closes = &openWindow();
    const QString path = writeQuotes(QStringLiteral("q.dat"), kAaa, 1);
    app->loader().readQuotes = [&](std::istream& in, const MarketContext& context, ProgressSink* progress) {
        closes->close(); // as if the user closed it while events ran
        flushDeletes();
        return Globals::writeoptions(in, context, progress);
    };

    app->LoadData(1, 2, path);

    EXPECT_TRUE(closes.isNull());
    ASSERT_EQ(app->registry.OW.size(), 1u);
    EXPECT_TRUE(stays.doc().chains().empty());
    EXPECT_EQ(rows(stays).count(), 0);
    EXPECT_TRUE(messenger.seen.empty());
}

TEST_F(LoadData, OpenDocumentNeverRunsTheDataActionAndRestoresIt) {
    const QString path = writeQuotes(QStringLiteral("q.dat"), kAaa, 1);
    for (int dataOptions = 0; dataOptions <= 3; ++dataOptions) {
        SCOPED_TRACE(dataOptions);
        app->prifs.dataOptions = dataOptions;
        app->registry.brindle = false;
        messenger.seen.clear();
        dialogTypes.clear();

        app->OpenDocument(path);

        EXPECT_EQ(app->prifs.dataOptions, dataOptions);
        EXPECT_FALSE(app->registry.brindle);
        EXPECT_TRUE(dialogTypes.empty());
        EXPECT_TRUE(messenger.seen.empty());
        MainWindow& w = window(static_cast<int>(app->registry.OW.size()) - 1);
        ASSERT_EQ(w.doc().chains().size(), 1u);
        EXPECT_EQ(w.doc().chains()[0]->asset, kAaa);
        EXPECT_EQ(tabs(w).currentIndex(), 3);
        EXPECT_EQ(windowList().back(), QStringLiteral("Options Vexa - Untitled %1").arg(dataOptions + 1));
    }
}

TEST_F(LoadData, NewWindowPerformsTheDataActionOfThePreferences) {
    const QString path = writeQuotes(QStringLiteral("q.dat"), kAaa, 1);
    struct Case {
        int dataOptions;
        const char* eodServer;
        bool asksForAFile;
        bool brindle;
        bool delayedQuotes; // the delayed-quotes window opened
    };
    // Without an end-of-day service to download from, the action that would open its window
    // opens the delayed-quotes window instead.
    for (const Case c : {Case{0, "", false, false, false}, Case{1, "", true, false, false},
                         Case{2, "http://127.0.0.1:9", false, true, false}, Case{2, "", false, false, true},
                         Case{3, "", false, false, false}}) {
        SCOPED_TRACE(c.dataOptions);
        SCOPED_TRACE(c.eodServer);
        app->prifs.dataOptions = c.dataOptions;
        app->prifs.eodServer = c.eodServer;
        app->registry.brindle = false;
        delete app->delayedQuotes().window();
        messenger.seen.clear();
        dialogTypes.clear();
        dialogAnswers = {path};

        MainWindow& w = openWindow();

        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(app->registry.brindle, c.brindle);
        EXPECT_EQ(app->delayedQuotes().window() != nullptr, c.delayedQuotes);
        EXPECT_EQ(messenger.seen, c.asksForAFile ? std::vector<std::string>{kFindQuoteFilePrompt}
                                                 : std::vector<std::string>{});
        EXPECT_EQ(dialogTypes.size(), c.asksForAFile ? 1u : 0u);
        EXPECT_EQ(w.doc().chains().size(), c.asksForAFile ? 1u : 0u);
    }
}
