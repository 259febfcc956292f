#pragma once

#include <string>

// The texts the system tells its user, gathered in one place: the ones its documents
// fix word for word, and those that say what failed and why. A message that names a
// routine says first, in the user's words, what went wrong (see failedIn).
namespace vexa {

// ---- start-up, windows, files
inline constexpr const char* kStartUpFailed =
    "Error #1: Options Vexa could not finish starting; some settings or windows may be missing.";
inline constexpr const char* kPrefsNotSaved = "Error 304";
inline constexpr const char* kExportNoMemory =
    "Please increase the memory allocation to the application to allow this operation.";
inline constexpr const char* kFindQuoteFilePrompt =
    "Please find the quotetable.dat file with the data from the stock you prefer so it can be loaded onto "
    "the front-most window.";
inline constexpr const char* kQuoteFileNotFound =
    "The Quotetable.dat file was not found, please locate it and place into the application folder.";
inline constexpr const char* kSkippedKeptInFile =
    "\u201CSave Portfolio\u201D will ask for a new file, so that this one keeps them.";
// What a number field of Preferences takes, in the words of cannotBeKept.
inline constexpr const char* kTakesHoursWithinADay = "a number of hours from -24 to 24";
inline constexpr const char* kTakesDollars = "an amount of 0 US$ or more";
inline constexpr const char* kTakesPerCent = "a per cent from 0 to 100";
inline constexpr const char* kTakesHoursAboveZero = "a number of hours above 0";
// A Preferences field's text that the preference cannot hold, named by the field's label
// ("Maximum Delay for Data takes a number of hours above 0; “-5” cannot be kept.").
inline std::string cannotBeKept(const std::string& label, const std::string& takes, const std::string& text) {
    return label + " takes " + takes +
           (text.empty() ? std::string("; it cannot be left empty.")
                         : "; \u201C" + text + "\u201D cannot be kept.");
}

// ---- quote files
inline constexpr const char* kQuoteFileTooOld =
    "The quote file that you have selected is too old. Please select a newer file or change your settings.";
// The third line is not the column heading of any layout of the exchange's quote files.
inline constexpr const char* kNotAQuoteFile = "This file is not a CBOE quote file.";
// Reading failed for a reason other than the file's content; the caller keeps its chains.
inline constexpr const char* kWriteOptionsFailed =
    "The quote file could not be read: the reader stopped on something it did not expect (writeoptions).";
inline constexpr const char* kWriteEodFailed = "The end-of-day option file could not be read: the reader "
                                               "stopped on something it did not expect (writeEOD).";

// ---- the document window
inline constexpr const char* kNoOperationsFeasible =
    "Please load options data onto your front-most window. Otherwise, no operations are feasible.";
inline constexpr const char* kExpiredWarning =
    "At least one of the selected options is expired. We recommend removing it from your portfolio.";
// "Please load the " + symbol + kLoadDataRequestEnd.
inline constexpr const char* kLoadDataRequestEnd =
    " data into Options Vexa to update your Portfolio values and charts.";
// Options dropped on the portfolio table that no one quotes on the side of the trade.
inline std::string unquotedNotAdded(const std::string& codes, bool sale) {
    return codes +
           (sale ? " could not be sold: no one bids for it, and an option is not sold at a price of 0."
                 : " could not be bought: no one offers it, and an option is not bought at a price of 0.");
}
// The trade dialog on a side of an option that has no quote there.
inline constexpr const char* kNoAskToBuyAt =
    "No one offers this option: there is no ask to buy it at. Type the price you would pay.";
inline constexpr const char* kNoBidToSellAt =
    "No one bids for this option: there is no bid to sell it at. Type the price you would accept.";
inline constexpr const char* kAmountAboveZero =
    "Please enter an Amount of at least 1 to record the operation.";
inline constexpr const char* kOptionPriceAboveZero =
    "Please enter a Price above 0: an option is not traded at a price of 0.";
// The strategy maker's amount: a number of dollars, 0 searching at one lot of each leg.
inline constexpr const char* kStrategyAmountNotBelowZero =
    "Please enter an Amount of 0 or more US$ to invest before calculating (0 buys one lot of each leg).";
inline constexpr const char* kClickTrendFirst =
    "Please click on the chart to select a trend for the asset price before calculating.";

// The time chart's past half without a history of closes.
inline constexpr const char* kNoHistoryOnChart =
    "No price history yet: Data \u25B8 Load Historical Data fetches the daily closes.";

// ---- market readings
inline constexpr const char* kInsufficientVolatilityData =
    "Data is insufficient to calculate stock volatility. Advanced functions will not work properly.";
inline constexpr const char* kLoadStockData =
    "Please load some stock data to execute this operation. Options Vexa would like to guess your preferred "
    "stock, but for 50 bucks, this is all you get.";
inline constexpr const char* kNoTrendConclusion =
    "Comparison of Time Premiums did not lead to any conclusion.";
inline constexpr const char* kNoTrendConclusionIlliquid =
    "Comparison of Time Premiums did not lead to any conclusion. Using an underlying asset with a higher "
    "liquidity (i.e. volume) will probably allow you to read the market predictions.";
inline constexpr const char* kSelectAnOption =
    "Please select a Call or a Put option to calculate volatility.";

// ---- downloads
inline constexpr const char* kDownloadingFile = "Downloading file...";
inline constexpr const char* kNoInternet = "Options Vexa was not able to connect to the Internet. Please try "
                                           "again or check your settings and try again.";
inline constexpr const char* kNoEodServer = "The address of the end-of-day data service is not set. Enter it "
                                            "under Preferences (EOD data download server).";
inline constexpr const char* kEodServerNotSecure = "The address of the end-of-day data service must start "
                                                   "with https://, so that your login travels encrypted.";

// A failure inside a routine: what went wrong, then the routine's name in parentheses,
// for whoever is asked to help ("The asset table could not be filled: … (updateAssetTable).").
inline std::string failedIn(const std::string& what, const std::string& routine) {
    return what + " (" + routine + ").";
}

} // namespace vexa
