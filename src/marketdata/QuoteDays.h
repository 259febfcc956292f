#pragma once

#include "marketdata/MarketContext.h"
#include "portfolio/Replay.h"

#include <string>
#include <vector>

// A series of quote files read for a replay, each as of its own quote time.
namespace vexa {

// One quote file of a series: its chain, or the message that says why it was left out.
struct QuoteDay {
    std::string file; // as the user named it
    ChainPtr chain;
    std::string message;
};

// What a series reader takes from the application: copies, so that it may run on a thread
// of its own while the application goes on.
struct QuoteDayContext {
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    DateTime now; // for a file that gives no quote time
};

// Reads the quote file at `path` as of its own quote time, with the checks of any quote
// file (readQuoteFile): a delayed-quote snapshot, a quote file of any layout, or one of the
// exchange's end-of-day option files, of which the quotes of `underlying` are read. A day
// folder of end-of-day data ("data_YYYYMMDD") gives the chain of `underlying` as of that day.
QuoteDay readQuoteDay(const std::string& path, const std::string& underlying, const QuoteDayContext& context);

// The files of a series read one after the other, ordered by quote time (files of the same
// quote time in the order given); those that cannot be read are listed with their message.
// `progress` advances by one per file and may stop the reading between files.
struct QuoteDays {
    std::vector<QuoteDay> read;
    std::vector<QuoteDay> skipped;
    bool cancelled = false;
};
QuoteDays readQuoteDays(const std::vector<std::string>& files, const std::string& underlying,
                        const QuoteDayContext& context, ProgressSink* progress = nullptr);

// The symbol an end-of-day option file writes for the underlying named `asset` ("^SPX" for
// an index).
std::string eodSymbolOf(const std::string& asset);

// The files of a folder and its day folders of end-of-day data (nothing else of its
// subfolders), by name.
std::vector<std::string> filesInFolder(const std::string& folder, std::string& problem);
// The delayed-quote snapshots of `symbol` kept in `folder` ("SYMBOL_YYYY-MM-DD_HHMM.json"), by name.
std::vector<std::string> savedSnapshots(const std::string& folder, const std::string& symbol);

// A replay of positions through a series: a step per day that holds their underlying, the
// days of another underlying skipped with their name.
struct ReplayRun {
    std::vector<ReplayStep> steps;
    std::vector<QuoteDay> skipped;
    ReplaySummary summary;
    std::string held; // the positions' underlying
};
ReplayRun replayDays(const Portfolio& positions, const QuoteDays& days, double rfRate);

// The steps as comma-separated text, a heading first.
std::string replayCsv(const std::vector<ReplayStep>& steps);

} // namespace vexa
