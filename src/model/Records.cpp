#include "model/Records.h"

#include "model/Format.h"
#include "model/Months.h"
#include "model/Text.h"

#include <algorithm>

namespace vexa {

void Asset::makeDescription() {
    double price = 0, total = 0;
    if (text::equalsIgnoreCase(op_type, "Buy")) {
        price = op_ask;
        total = op_amount * op_ask + op_commission;
    } else if (text::equalsIgnoreCase(op_type, "Sell")) {
        // The commission is added for a sale as well: the text reports the money moved.
        price = op_bid;
        total = op_amount * op_bid + op_commission;
    }
    if (op_amount > 0) {
        description = op_type + " " + std::to_string(op_amount) + " " + asset + " @ US$ " + money(price) +
                      " for a total of US$ " + money(total) + ", including commissions of US$ " +
                      money(op_commission);
    }
    if (text::equalsIgnoreCase(op_type, "Buy") || text::equalsIgnoreCase(op_type, "Sell"))
        summary = op_type + " " + std::to_string(op_amount) + " @ " + money(price);
}

AssetPtr Asset::clone() const {
    return AssetPtr(new Asset(*this));
}

void Option::makeDescription() {
    double price = 0, total = 0;
    if (text::equalsIgnoreCase(op_type, "Buy")) {
        price = op_ask;
        total = op_amount * op_ask * multiple + op_commission;
    } else if (text::equalsIgnoreCase(op_type, "Sell")) {
        price = op_bid;
        total = op_amount * op_bid * multiple - op_commission;
    }
    // In floating point: a year read from a damaged file may lie near the ends of int.
    const std::string year = formatNumber(expiration.year() - 2000.0, "00");
    // "18 Nov 16" where a weekly shares the month with the monthly, "Nov 16" otherwise.
    const std::string day = namesDay ? std::to_string(expiration.day()) + " " : std::string();
    const std::string longMonth = day + Globals::monthText(expiration.month(), "Long");
    const std::string shortMonth = day + Globals::monthText(expiration.month(), "Short");
    const std::string strikeText = money(strike);
    const std::string size = multiple > 0 && multiple != 100 ? " \u00D7" + formatNumber(multiple, "#") : "";
    if (op_amount < 1) {
        summary = shortMonth + " " + year + " " + strikeText + " " + type + size;
        return;
    }
    summary = op_type + " " + std::to_string(op_amount) + " " + shortMonth + " " + year + " " + strikeText +
              " " + type + size;
    description = op_type + " " + std::to_string(op_amount) + " " + asset + " " + longMonth + " " + year +
                  " " + type + size + " @ US$ " + money(price) + " for a total of US$ " + money(total) +
                  ", including commissions of US$ " + money(op_commission);
}

AssetPtr Option::clone() const {
    return cloneOption();
}

OptionPtr Option::cloneOption() const {
    return OptionPtr(new Option(*this));
}

void Option::findTimePremium() {
    if (ask > 0)
        timePremium = ask - intrinsic;
    else if (bid > 0)
        timePremium = bid - intrinsic;
    else
        timePremium = 0;
}

Chain::Chain() : loadedOptions(1), quotes(1), expirations(1) {}

void Chain::init() {
    loadedOptions.clear();
    quotes.clear();
}

void Chain::getExpirations(const DateTime& now) {
    expirations.clear();
    DateTime threshold = now;
    threshold.setMonth(10);
    threshold.setYear(2000);
    for (const OptionPtr& o : loadedOptions) {
        if (!o || o->expiration.isNull() || !(o->expiration > threshold)) continue;
        const bool seen = std::any_of(expirations.begin(), expirations.end(),
                                      [&](const DateTime& d) { return Globals::sameDate(d, o->expiration); });
        if (!seen) expirations.push_back(o->expiration);
    }
    std::stable_sort(expirations.begin(), expirations.end());
    const bool days = sharesMonths();
    for (const OptionPtr& o : loadedOptions) {
        if (!o || o->namesDay == days) continue;
        o->namesDay = days;
        o->makeDescription();
    }
}

bool Chain::sharesMonths() const {
    for (std::size_t i = 1; i < expirations.size(); ++i) {
        const DateTime& a = expirations[i - 1];
        const DateTime& b = expirations[i];
        if (a.year() == b.year() && a.month() == b.month()) return true;
    }
    return false;
}

void Preference::setFirstStartValues(const std::string& additionalDataPath) {
    background = true;
    flatFee = 10.0;
    CperT = 2.0;
    lag = 0.0;
    maxLoss = 1000.0;
    rfRate = 0.03;
    maxLapse = 200.0;
    dataOptions = 2;
    graphSpeed = 2;
    defaultAsset = "(enter ticker name)";
    CBOEURL = kDefaultCboeUrl;
    dataPath = additionalDataPath;
}

bool isBuy(const Asset& position) {
    return text::equalsIgnoreCase(position.op_type, "Buy");
}

namespace Globals {

OptionPtr copyOption(const Option& option) {
    return option.cloneOption();
}

DateTime copyDate(const DateTime& date) {
    if (date.isNull()) return {};
    return DateTime::fromTotalSeconds(date.totalSeconds());
}

bool sameDate(const DateTime& a, const DateTime& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

} // namespace Globals
} // namespace vexa
