#pragma once

#include "model/DateTime.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The records every subsystem passes around. They are reference objects: lists hold
// shared pointers, and two lists may hold the same record. Dates are values; a date is
// never changed once stored in a record, so a copy shares it in effect.
// Prices are US dollars per share; volumes, open interest and counts are 32-bit.

namespace vexa {

class Asset;
class Option;
class Chain;
using AssetPtr = std::shared_ptr<Asset>;
using OptionPtr = std::shared_ptr<Option>;
using ChainPtr = std::shared_ptr<Chain>;
// A chain to read: what a document lends to those who draw or search it.
using ConstChainPtr = std::shared_ptr<const Chain>;

// One underlying's quote, or one stock position of a portfolio.
class Asset {
public:
    Asset() = default;
    virtual ~Asset() = default;

    double bid = 0;
    double ask = 0;
    std::string Ticker;
    std::int32_t count = 0;
    std::string asset;
    DateTime currentDate;
    DateTime operation;
    std::string op_type; // "Buy" or "Sell" for a position
    std::int32_t op_amount = 0;
    double op_bid = 0;        // per share, received when sold
    double op_ask = 0;        // per share, paid when bought
    double op_commission = 0; // US$ for the whole operation
    std::string market;
    std::string assetType;
    std::int32_t index = 0;
    std::string type;
    std::string description;
    std::string summary;
    bool saved = false;

    virtual bool isOption() const { return false; }
    // Rebuilds `description` (when op_amount > 0) and `summary` (for a Buy or Sell).
    virtual void makeDescription();
    virtual AssetPtr clone() const;

protected:
    Asset(const Asset&) = default;
    Asset& operator=(const Asset&) = default;
};

// One option contract, as quoted in a chain or held in a portfolio.
class Option : public Asset {
public:
    Option() = default;

    DateTime expiration;
    bool expired = false;
    double implied = 0;   // annual volatility as a fraction, 0 = none found
    double intrinsic = 0; // per share
    std::int32_t oi = 0;
    double relativeExpiration = 0; // days from reading to expiration
    double relativeStrike = 0;
    double strike = 0;
    double timePremium = 0; // per share
    std::int32_t op_volume = 0;
    double op_oi = 0;
    double op_implied = 0;
    std::int32_t volume = 0;
    bool inTheMoney = false;
    double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0;
    double op_intrinsic = 0;
    double op_timePremium = 0;
    double stockAsk = 0;
    double stockBid = 0;
    double multiple = 0; // shares per contract
    std::array<double, 2> tempVar{0.0, 0.0};
    // The exchange's own implied volatility, delta and gamma, as quote files from 2019 on
    // give them beside the figures computed here, and its theta, vega and rho, as its
    // delayed quotes give them; NaN when the source gives none.
    double quotedImplied = std::numeric_limits<double>::quiet_NaN();
    double quotedDelta = std::numeric_limits<double>::quiet_NaN();
    double quotedGamma = std::numeric_limits<double>::quiet_NaN();
    double quotedTheta = std::numeric_limits<double>::quiet_NaN();
    double quotedVega = std::numeric_limits<double>::quiet_NaN();
    double quotedRho = std::numeric_limits<double>::quiet_NaN();
    // How the market prices it, as its chain's quotes of its expiration say: exercise only at
    // expiration (an index's cash-settled options) or at any time, the rate and the cost of
    // carry (the rate less the dividend yield, or the futures basis) implied by its
    // expiration's calls and puts. NaN rate and carry: the preferences' rate stands for both
    // on the American tree.
    bool european = false;
    double modelRate = std::numeric_limits<double>::quiet_NaN();
    double modelCarry = std::numeric_limits<double>::quiet_NaN();
    bool marketModel() const { return !std::isnan(modelRate) && !std::isnan(modelCarry); }
    // Its texts name the expiration's day: the chain it came from lists two expirations in
    // one month (a weekly beside the monthly), so the month alone would not tell them apart.
    bool namesDay = false;
    // Its bid is above its ask, as a quote caught in passing may be: kept as quoted, marked
    // in the chain and left out of the searches.
    bool crossed = false;

    bool isOption() const override { return true; }
    // No one quotes it: neither a bid nor an ask above 0. It cannot be traded at a price
    // the chain gives.
    bool unquoted() const { return !(bid > 0) && !(ask > 0); }
    // `summary` always; `description` when the option is held (op_amount >= 1). A contract
    // of other than 100 shares (a mini option's 10) says so at the end of both: " ×10".
    void makeDescription() override;
    AssetPtr clone() const override;
    OptionPtr cloneOption() const;

    // ask − intrinsic when ask > 0, else bid − intrinsic when bid > 0, else 0.
    void findTimePremium();

protected:
    Option(const Option&) = default;
    Option& operator=(const Option&) = default;
};

// One trading day of the underlying.
struct stockQuote {
    DateTime fecha;
    double open = 0, high = 0, low = 0, close = 0;
    std::int32_t volume = 0;
    std::string description;
    std::string asset;
};
using StockQuotePtr = std::shared_ptr<stockQuote>;

// The options of one underlying on one quote date.
class Chain {
public:
    // A new chain holds one empty slot in each of its three lists, as readers expect
    // before they call init() and getExpirations().
    Chain();

    std::vector<OptionPtr> loadedOptions;
    std::string asset;
    double bid = 0;
    double ask = 0;
    DateTime chainDate;
    std::int32_t callVolume = 0;
    std::int32_t putVolume = 0;
    // Shares of the underlying traded on the quote day, as the quote file, the answer or the
    // stock file gives it; 0 when the source gives none (an index, an older answer).
    std::int64_t underlyingVolume = 0;
    double minStrike = 0;
    double maxStrike = 0;
    double aveVol = 0;
    AssetPtr underlying;
    std::int32_t multiple = 0;
    std::string trend;
    double histVol = 0;
    std::vector<StockQuotePtr> quotes;
    std::string historical_item; // path of the historical quotes file
    DateTime start, finish;
    double close_min = 0, close_max = 0;
    std::int32_t span = 0;
    std::vector<DateTime> expirations;
    // The file ended in a cut-off line: the chain holds the options of its complete lines.
    bool incomplete = false;
    // The quotes came from the exchange's delayed-quote service (about 15 minutes late).
    bool delayed = false;
    // The time zone the source names for its quote time ("ET"); empty when it names none.
    std::string quoteZone;
    // A day's closing quotes of end-of-day data: the quote time is the day, no time of it.
    bool endOfDay = false;
    // What each expiration's quotes say of the market (the forward price, the rate and the
    // cost of carry), in the order of `expirations`; empty when the chain was priced at the
    // preferences' rate alone.
    struct Forward {
        DateTime expiration;
        bool european = false;
        bool fitted = false; // false: too few pairs of quotes; the preferences' rate stands
        double forward = 0, rate = 0, carry = 0;
        std::int32_t pairs = 0; // the strikes quoted on both sides the fit kept
    };
    std::vector<Forward> forwards;

    // Empties loadedOptions and quotes (not expirations).
    void init();
    // Rebuilds `expirations` from loadedOptions: distinct calendar days, ascending, of
    // expirations later than October of 2000. `now` supplies the threshold's day and time.
    // When two of them fall in one month, every option's texts name the day (`namesDay`).
    void getExpirations(const DateTime& now);
    // Whether two of `expirations` fall in the same month of the same year.
    bool sharesMonths() const;
};

// A known underlying and its contract size.
struct UnderlyingKind {
    std::string asset;
    std::string type;
    std::int32_t multiple = 0;
    std::string description;
    std::string market;
    // "European" or "American"; empty: by the kind's type and symbol (an index's cash-settled
    // options are European).
    std::string exercise;
};
using UnderlyingKindPtr = std::shared_ptr<UnderlyingKind>;

// One kind of expiration calendar.
class ExpirationDate {
public:
    ExpirationDate() : fechas(1) {}
    std::string type;
    std::vector<DateTime> fechas;
    void init() { fechas.clear(); }
};
using ExpirationDatePtr = std::shared_ptr<ExpirationDate>;

// The user's settings, with the defaults of a new record.
inline constexpr std::int64_t kDefaultMinTransferRate = 1024;
inline constexpr std::int64_t kDefaultMaxUnpackedMiB = 4096;

struct Preference {
    double flatFee = 0;
    double CperT = 0;
    double lag = 0;
    double maxLoss = 0;
    double rfRate = 0;
    double maxLapse = 0;
    std::int32_t dataOptions = 0;
    bool enLT = false;
    std::string userFont;
    std::int32_t graphSpeed = 0;
    bool viewDecimal = false;
    std::string defaultAsset;
    std::string CBOEURL;
    std::int32_t winWidth = 0, winHeight = 0;
    std::int32_t stratWidth = 0, stratHeight = 0;
    std::string columnWidths;
    std::string dataPath;
    std::string historical;
    bool background = true;
    std::string brindle_login, brindle_password;
    std::string AssetTableWidths;
    double priceWidth = 2.0;
    // Web addresses of the Help commands (scheme and host, no path); empty: the command is
    // off. The product's help server ("/vexa/VexaHelp/…"), the exchange's site
    // ("/LearnCenter/"), the data service's site and its subscription form (whole addresses).
    std::string helpServer, exchangeSite, dataServiceSite, subscribePage;
    // Where the end-of-day archives are fetched from (scheme and host, the archives below
    // "/eod/"); empty: no download.
    std::string eodServer;
    // The options chain table shows each option's sensitivities.
    bool showSensitivities = false;
    // "Maximum loss only along the drawn path": the strategy search checks maxLoss only at
    // the low, middle and high prices of the predicted path. Off: a strategy whose result at
    // expiration falls below −maxLoss at any price of the underlying (or without bound) is
    // never proposed either.
    bool maxLossPathOnly = false;
    // How options are valued and their volatilities implied: the market's own rate and
    // carry of each expiration, fitted to its calls and puts, with European exercise for an
    // index's options; or the preferences' rate for both on the ten-step American tree.
    enum class Pricing { Market, Tree };
    Pricing pricing = Pricing::Market;
    // The base address of the exchange's delayed-quote service; empty: kDefaultDelayedQuotes.
    std::string delayedQuotes;
    // The symbols last downloaded from it, the latest first (at most kRecentSymbols).
    std::vector<std::string> recentSymbols;
    // A download slower than this many bytes a second over a whole minute is stopped; 0:
    // none is stopped for its pace.
    std::int64_t minTransferRate = kDefaultMinTransferRate;
    // The most a day's archive may unpack to, all its files together, in MiB.
    std::int64_t maxUnpackedMiB = kDefaultMaxUnpackedMiB;

    // The values set on first start, when no preferences file exists yet.
    void setFirstStartValues(const std::string& additionalDataPath);
};

inline constexpr const char* kDefaultCboeUrl = "https://www.cboe.com/delayedQuote/QuoteData.dat";
inline constexpr const char* kDefaultDelayedQuotes = "https://cdn.cboe.com/api/global/delayed_quotes";
inline constexpr std::size_t kRecentSymbols = 10;

// A position bought ("Buy", any case); anything else counts as a sale where it matters.
bool isBuy(const Asset& position);

namespace Globals {
// A new option with every Asset and Option field copied.
OptionPtr copyOption(const Option& option);
// An independent copy with the same total seconds.
DateTime copyDate(const DateTime& date);
// Same year, month and day (time ignored).
bool sameDate(const DateTime& a, const DateTime& b);
} // namespace Globals

} // namespace vexa
