/*
 * Feeds XML, given as bytes or as decoded text, into a QXmlStreamReader and turns its events into
 * StartTag, CharacterData and EndTag calls. Those calls collect the current record's texts and
 * attributes into one flat Dictionary under lower-case keys. When a record's element closes,
 * EndTag passes the dictionary to the builder that fits the root element recorded in treeItem.
 * Portfolio positions go through positionProblem first, and faulty ones are counted in skipped_
 * instead of being built. Error sets failed_, so the first message is kept and every later Parse
 * or ParseText call returns false at once.
 */
#include "storage/DataParser.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"

#include <array>

namespace vexa {
namespace {

// Goes through toStdString (UTF-8) and then text::toLower, the same lowering Dictionary::set
// applies to its keys.
std::string lower(const QString& s) {
    return text::toLower(s.toStdString());
}

// A date from the five keys "<prefix>_year", "_month", "_day", "_hour", "_minute".
DateTime dateFrom(const DataParser::Dictionary& e, const std::string& prefix) {
    // Called only after the "<prefix>_day" key was found; any other missing part reads as 0,
    // because wholeFigure falls back to figure's 0.
    return DateTime::fromFields(e.wholeFigure(prefix + "_year"), e.wholeFigure(prefix + "_month"),
                                e.wholeFigure(prefix + "_day"), e.wholeFigure(prefix + "_hour"),
                                e.wholeFigure(prefix + "_minute"));
}

// The fault of a date element's attributes, when the element has a day: year, month and
// day present, every part a whole number within its calendar range.
std::string dateProblem(const DataParser::Dictionary& e, const std::string& prefix, std::string_view what) {
    // With no day attribute the date is not checked at all, so a record without that date passes.
    if (!e.has(prefix + "_day")) return {};
    const struct {
        const char* part;
        int first, last;
        bool required;
    } parts[] = {
        {"year", fields::kFirstYear, fields::kLastYear, true},
        {"month", 1, 12, true},
        {"day", 1, 31, true},
        {"hour", 0, 23, false},
        {"minute", 0, 59, false},
    };
    // Parts are checked in order from year to minute and the first fault is returned; month "13"
    // fails the range test and its message ends with " (1 to 12)". Day accepts up to 31 whatever
    // the month.
    for (const auto& p : parts) {
        const std::string key = prefix + "_" + p.part;
        const std::string name = std::string(what) + " " + p.part;
        if (!e.has(key)) {
            if (p.required) return name + " is missing";
            continue;
        }
        const std::string t = e.get(key);
        const std::optional<double> v = fields::number(t);
        if (!v) return fields::describe(fields::Fault::NotANumber, t, name);
        // The trunc comparison rejects fractions, so "3.5" is out of range even though it lies
        // between the bounds.
        if (*v != std::trunc(*v) || *v < p.first || *v > p.last)
            return fields::describe(fields::Fault::OutOfRange, t, name) + " (" + std::to_string(p.first) +
                   " to " + std::to_string(p.last) + ")";
    }
    return {};
}

// The figures of a position and what each may hold.
enum class Range {
    Price,  // 0 to fields::kMaxPrice
    Signed, // within ±fields::kMaxPrice
    Count,  // a 32-bit count: 0 to 2,147,483,647
};
struct PositionField {
    Range range;
    const char* key;
    const char* what; // as the message names it
};

// A missing key is sound; a present one is checked by the fault function for its Range, and an
// empty result from describe is read by positionProblem as no fault.
std::string fieldProblem(const DataParser::Dictionary& e, const PositionField& f) {
    if (!e.has(f.key)) return {};
    const std::string t = e.get(f.key);
    const fields::Fault fault = f.range == Range::Price    ? fields::priceFault(t)
                                : f.range == Range::Signed ? fields::figureFault(t)
                                                           : fields::countFault(t);
    return fields::describe(fault, t, f.what);
}

// A word of a closed list, ignoring case and blanks around it; empty is allowed.
bool oneOf(const std::string& word, std::initializer_list<std::string_view> words) {
    // Blanks are trimmed and case is ignored, so " buy " matches "Buy", and a missing attribute
    // counts as allowed.
    const std::string_view w = text::trim(word);
    if (w.empty()) return true;
    for (std::string_view allowed : words)
        if (text::equalsIgnoreCase(w, allowed)) return true;
    return false;
}

// A word of the file as a message shows it: blanks around it dropped, control characters
// as "?", a long one cut.
std::string quotedWord(const std::string& word) {
    const std::string_view w = text::trim(word);
    std::string out;
    // The cut is made at 24 bytes, not characters: a 30-byte word keeps 24 bytes and gains an
    // ellipsis.
    for (std::size_t i = 0; i < w.size() && i < 24; ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (w.size() > 24) out += "\u2026";
    return "\u201C" + text::decodeUtf8OrLatin1(out) + "\u201D";
}

} // namespace

void DataParser::Dictionary::set(std::string_view key, std::string value) {
    // The key is lowered first, so "Op_Bid" and "op_bid" share one entry, and the later value
    // replaces the earlier one.
    entries_.insert_or_assign(text::toLower(key), std::move(value));
}

void DataParser::Dictionary::append(std::string_view key, std::string_view more) {
    // operator[] creates an empty entry when the key is new, so the first piece appended starts
    // the text.
    entries_[text::toLower(key)].append(more);
}

bool DataParser::Dictionary::has(std::string_view key) const {
    // Lookup is transparent (std::less<>) and does not lower the key; a mixed-case name passed
    // here is never found.
    return entries_.find(key) != entries_.end();
}

std::string DataParser::Dictionary::get(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::string() : it->second;
}

double DataParser::Dictionary::number(std::string_view key) const {
    // text::val reads only the leading number, so "12.9 shares" gives 12.9; whole converts that
    // through toInt32.
    return text::val(get(key));
}

std::int32_t DataParser::Dictionary::whole(std::string_view key) const {
    return toInt32(number(key));
}

double DataParser::Dictionary::figure(std::string_view key) const {
    // Unlike number, the whole text must be a number; "12.9 shares" gives 0 here.
    return fields::number(get(key)).value_or(0.0);
}

std::int32_t DataParser::Dictionary::wholeFigure(std::string_view key) const {
    return toInt32(figure(key));
}

DataParser::DataParser(Targets targets) : targets_(std::move(targets)) {}

// Compared without regard to case, so a root written "Portfolio" is known.
bool DataParser::knowsRoot(std::string_view root) {
    static constexpr std::array<std::string_view, 4> known = {"portfolio", "preferences", "expcalendar",
                                                              "assetlist"};
    for (std::string_view k : known)
        if (text::equalsIgnoreCase(root, k)) return true;
    return false;
}

// The reader keeps what it was given, so a document may arrive in several calls; once failed_ is
// set, new data is not even added.
bool DataParser::Parse(const QByteArray& text, bool final) {
    if (failed_) return false;
    reader_.addData(text);
    return readEvents(final);
}

bool DataParser::ParseText(const QString& text, bool final) {
    if (failed_) return false;
    reader_.addData(text);
    return readEvents(final);
}

// Runs until the reader has used up the data given so far, not the whole document.
bool DataParser::readEvents(bool final) {
    while (!reader_.atEnd()) {
        switch (reader_.readNext()) {
        case QXmlStreamReader::StartDocument:
            StartDocument();
            break;
        case QXmlStreamReader::StartElement:
            StartTag(reader_.name().toString(), reader_.attributes());
            break;
        case QXmlStreamReader::Characters:
            CharacterData(reader_.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            EndTag(reader_.name().toString());
            break;
        case QXmlStreamReader::Invalid: {
            // A document cut short while more may still come is not an error: true is returned and
            // the next Parse continues from there. With final set, the same cut is reported.
            if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !final) return true;
            QString why = reader_.errorString();
            if (why.endsWith(u'.')) why.chop(1);
            Error(QStringLiteral("%1 (line %2, column %3)")
                      .arg(why)
                      .arg(reader_.lineNumber())
                      .arg(reader_.columnNumber()));
            return false;
        }
        default:
            break;
        }
        // A handler may have called Error, for example for an unknown root, and nothing after that
        // is read.
        if (failed_) return false;
    }
    return true;
}

// Only per-record state is reset; tagcounter, treeItem and the position count carry on.
void DataParser::StartDocument() {
    element.clear();
    currentTag.clear();
    addCData = false;
}

void DataParser::StartTag(const QString& qname, const QXmlStreamAttributes& attributes) {
    const std::string name = lower(qname);
    if (tagcounter == 0) {
        treeItem = name;
        if (!knowsRoot(treeItem)) {
            reader_.raiseError(
                QStringLiteral("the document \u201C%1\u201D is not one this reader knows").arg(qname));
            Error(reader_.errorString());
            return;
        }
    }
    // A "packlist" element does not become the current tag, so its text is not stored, though its
    // attributes still are, under "packlist_…".
    if (name != "packlist") {
        currentTag = name;
        addCData = true;
        textStarted = false;
    }
    // Attributes of nested elements all land in the same dictionary: <option><strike …> gives
    // "strike_…" keys beside the "option_…" ones.
    for (const QXmlStreamAttribute& a : attributes)
        element.set(name + "_" + lower(a.name().toString()), a.value().toString().toStdString());
    ++tagcounter;
}

void DataParser::CharacterData(const QString& qtext) {
    // addCData is cleared when the current tag closes, so text between records is ignored.
    if (!addCData) return;
    // A lone line break or tab between two tags is layout, not text.
    if (qtext.size() == 1 && (qtext.at(0).unicode() < 32 || qtext.at(0).unicode() == 127)) return;
    const std::string t = qtext.toStdString();
    // The parser may hand over one element's text in pieces (around a reference): they
    // are joined, not replaced.
    if (textStarted)
        element.append(currentTag, t);
    else
        element.set(currentTag, t);
    textStarted = true;
}

void DataParser::EndTag(const QString& qname) {
    const std::string name = lower(qname);
    // An empty branch keeps "strategy" from reaching the branches below.
    if (name == "strategy") {
        // Templates are read from their own file, not through this reader.
    } else if (name == "preferences") {
        // Preferences are built only when both the prefs and the marks targets are given.
        if (targets_.prefs && targets_.marks)
            makePrefs(element, PrefsTarget{*targets_.prefs, *targets_.marks, targets_.settingsFolder});
    } else if ((name == "underlying" || name == "option") && treeItem == "portfolio") {
        // A position with a figure or word that cannot be right is left out and counted.
        const bool option = name == "option";
        // Counted before the check, so skipped and built positions share one numbering from 1 in
        // file order.
        ++positionNumber_;
        std::string problem = positionProblem(element, option);
        if (!problem.empty()) {
            skipped_.add(positionNumber_, std::move(problem));
        } else if (targets_.portfolio && option) {
            // Without an injected clock, the system clock gives the moment used for option dates
            // the file omits.
            const DateTime now = targets_.clock ? targets_.clock->now() : SystemClock().now();
            targets_.portfolio->options.push_back(makeOption(element, now));
        } else if (targets_.portfolio) {
            targets_.portfolio->assets.push_back(makeAsset(element));
        }
        element.clear();
    } else if (name == "expiration" && treeItem == "expcalendar") {
        if (targets_.expirations) makeDate(element, *targets_.expirations);
        element.clear();
    } else if (name == "asset" && treeItem == "assetlist") {
        if (targets_.kinds) makeKind(element, *targets_.kinds);
        element.clear();
    }
    // The white space after an element's end is not its text (nor the next record's).
    if (name == currentTag) addCData = false;
}

void DataParser::Error(const QString& message) {
    // Only the first error is kept; later calls change nothing.
    if (failed_) return;
    failed_ = true;
    errorMessage_ = message.toStdString();
}

std::string DataParser::positionProblem(const Dictionary& e, bool option) {
    static const PositionField common[] = {
        {Range::Count, "op_amount", "the quantity"}, {Range::Price, "op_bid", "the trade's bid"},
        {Range::Price, "op_ask", "the trade's ask"}, {Range::Price, "op_commission", "the commission"},
        {Range::Price, "current_bid", "the bid"},    {Range::Price, "current_ask", "the ask"},
    };
    static const PositionField ofOptions[] = {
        {Range::Price, "strike", "the strike"},
        {Range::Price, "multiple", "the multiple"},
        {Range::Price, "current_iv", "the intrinsic value"},
        {Range::Signed, "current_tp", "the time premium"},
        {Range::Price, "current_ivol", "the implied volatility"},
        {Range::Count, "current_volume", "the volume"},
        {Range::Count, "current_oi", "the open interest"},
        {Range::Price, "op_iv", "the trade's intrinsic value"},
        {Range::Signed, "op_tp", "the trade's time premium"},
        {Range::Price, "op_ivol", "the trade's implied volatility"},
        {Range::Count, "op_volume", "the trade's volume"},
        {Range::Count, "op_oi", "the trade's open interest"},
    };
    // The checks run in a fixed order: operation, common figures, quote date, trade date, then for
    // options the type, option figures and expiration date. The first fault found is the one
    // reported.
    const std::string opType = e.get("op_type");
    if (!oneOf(opType, {"Buy", "Sell"}))
        return "the operation " + quotedWord(opType) + " is neither Buy nor Sell";
    for (const PositionField& f : common)
        if (std::string p = fieldProblem(e, f); !p.empty()) return p;
    if (std::string p = dateProblem(e, "currentdate", "the quote date's"); !p.empty()) return p;
    if (std::string p = dateProblem(e, "operation", "the trade date's"); !p.empty()) return p;
    // A stock record has no type, strike or expiration to check.
    if (!option) return {};
    const std::string type = e.get("type");
    if (!oneOf(type, {"Call", "Put"}))
        return "the option type " + quotedWord(type) + " is neither Call nor Put";
    for (const PositionField& f : ofOptions)
        if (std::string p = fieldProblem(e, f); !p.empty()) return p;
    return dateProblem(e, "expiration", "the expiration's");
}

AssetPtr DataParser::makeAsset(const Dictionary& e) {
    AssetPtr a = std::make_shared<Asset>();
    a->market = e.get("underlying_market");
    // index is read with whole (leading number) and is not among the fields positionProblem
    // checks.
    a->index = e.whole("index");
    a->asset = e.get("asset");
    // The stock's kind, written from assetType, comes back as its type.
    a->type = e.get("type");
    // Without a day attribute the date keeps its default, not a moment from a clock.
    if (e.has("currentdate_day")) a->currentDate = dateFrom(e, "currentdate");
    a->bid = e.figure("current_bid");
    a->ask = e.figure("current_ask");
    if (e.has("operation_day")) a->operation = dateFrom(e, "operation");
    a->op_type = text::trim(e.get("op_type"));
    a->op_amount = e.wholeFigure("op_amount");
    a->op_bid = e.figure("op_bid");
    a->op_ask = e.figure("op_ask");
    a->op_commission = e.figure("op_commission");
    a->saved = true;
    // A stock's ticker is its asset name.
    a->Ticker = a->asset;
    a->makeDescription();
    return a;
}

OptionPtr DataParser::makeOption(const Dictionary& e, const DateTime& now) {
    OptionPtr o = std::make_shared<Option>();
    // market and expired are read only when the option element carries a market attribute; expired
    // is true for "YES" in any case.
    if (e.has("option_market")) {
        o->market = e.get("option_market");
        o->expired = text::equalsIgnoreCase(e.get("option_expired"), "YES");
    }
    o->index = e.whole("index");
    o->asset = e.get("asset");
    o->Ticker = e.get("ticker");
    o->type = text::trim(e.get("type"));
    o->strike = e.figure("strike");
    o->multiple = e.figure("multiple");
    // All three dates start at `now`, and each one the file states replaces it.
    o->expiration = o->currentDate = o->operation = now;
    if (e.has("expiration_day")) o->expiration = dateFrom(e, "expiration");
    if (e.has("currentdate_day")) o->currentDate = dateFrom(e, "currentdate");
    if (e.has("operation_day")) o->operation = dateFrom(e, "operation");
    o->bid = e.figure("current_bid");
    o->ask = e.figure("current_ask");
    o->intrinsic = e.figure("current_iv");
    o->timePremium = e.figure("current_tp");
    o->implied = e.figure("current_ivol");
    o->volume = e.wholeFigure("current_volume");
    o->oi = e.wholeFigure("current_oi");
    o->op_type = text::trim(e.get("op_type"));
    o->op_amount = e.wholeFigure("op_amount");
    o->op_bid = e.figure("op_bid");
    o->op_ask = e.figure("op_ask");
    o->op_commission = e.figure("op_commission");
    o->op_intrinsic = e.figure("op_iv");
    o->op_timePremium = e.figure("op_tp");
    o->op_implied = e.figure("op_ivol");
    o->op_volume = e.wholeFigure("op_volume");
    // Unlike op_volume, op_oi is taken with figure rather than wholeFigure.
    o->op_oi = e.figure("op_oi");
    o->saved = true;
    o->makeDescription();
    return o;
}

void DataParser::makePrefs(const Dictionary& e, const PrefsTarget& target) {
    Preference& p = target.prefs;
    MenuMarks& marks = target.marks;
    const auto whole = [&](const char* key, std::int32_t& field) {
        if (e.has(key)) field = e.whole(key);
    };
    const auto textOf = [&](const char* key, std::string& field) {
        if (e.has(key)) field = e.get(key);
    };
    // setUnstatedFigures runs first; each figure key that is present then passes its raw text to
    // setPreferenceFigure.
    FileHandling::setUnstatedFigures(p);
    for (const char* key : {"flatfee", "cpert", "lag", "maxloss", "rfrate", "maxlapse", "pricewidth"})
        if (e.has(key)) FileHandling::setPreferenceFigure(p, key, e.get(key));
    whole("dataoptions", p.dataOptions);
    whole("graphspeed", p.graphSpeed);
    // Only the value 1 gives true; any other number, such as 2, gives false.
    if (e.has("enlt")) p.enLT = e.whole("enlt") == 1;
    if (e.has("viewdecimal")) {
        const std::int32_t v = e.whole("viewdecimal");
        // A value other than 0 or 1 leaves both the preference and the menu mark unchanged.
        if (v == 1 || v == 0) p.viewDecimal = marks.viewDecimal = v == 1;
    }
    textOf("userfont", p.userFont);
    textOf("defaultasset", p.defaultAsset);
    textOf("columnwidths", p.columnWidths);
    textOf("assettablewidths", p.AssetTableWidths);
    // The data source is taken only when its market attribute is "CBOE", in any case.
    if (e.has("datasource") && text::equalsIgnoreCase(e.get("datasource_market"), "CBOE"))
        p.CBOEURL = e.get("datasource");
    whole("windowsize_width", p.winWidth);
    whole("windowsize_height", p.winHeight);
    whole("stratsize_width", p.stratWidth);
    whole("stratsize_height", p.stratHeight);
    if (e.has("datapath")) {
        const std::string v = e.get("datapath");
        // An empty data path is replaced by the additional data path under the settings folder.
        p.dataPath = v.empty() ? FileHandling::additionalDataPath(target.settingsFolder) : v;
    }
    textOf("historical", p.historical);
    if (e.has("showsensitivities")) p.showSensitivities = e.whole("showsensitivities") == 1;
    if (e.has("maxlosspathonly")) p.maxLossPathOnly = e.whole("maxlosspathonly") == 1;
    if (e.has("pricing_model"))
        p.pricing = text::equalsIgnoreCase(e.get("pricing_model"), "tree") ? Preference::Pricing::Tree
                                                                           : Preference::Pricing::Market;
    textOf("webaddresses_help", p.helpServer);
    textOf("webaddresses_exchange", p.exchangeSite);
    textOf("webaddresses_dataservice", p.dataServiceSite);
    textOf("webaddresses_subscribe", p.subscribePage);
    textOf("webaddresses_eoddownload", p.eodServer);
    textOf("delayedquotes_service", p.delayedQuotes);
    std::vector<std::string> recent;
    // Keys run from recentfiles_file1 to recentfiles_file<kRecentFiles>, and empty entries are
    // dropped; the menu list is replaced only when at least one name remains.
    for (std::size_t i = 1; i <= kRecentFiles; ++i) {
        const std::string key = "recentfiles_file" + std::to_string(i);
        if (e.has(key) && !e.get(key).empty()) recent.push_back(e.get(key));
    }
    if (!recent.empty()) marks.recentFiles = std::move(recent);
    if (e.has("downloads_minrate"))
        p.minTransferRate = FileHandling::minTransferRateOf(e.get("downloads_minrate"));
    if (e.has("downloads_maxunpacked"))
        p.maxUnpackedMiB = FileHandling::maxUnpackedMiBOf(e.get("downloads_maxunpacked"));
    if (e.has("delayedquotes_symbols"))
        p.recentSymbols = FileHandling::recentSymbols(e.get("delayedquotes_symbols"));
    // Missing or "white" gives true; any other stated value gives false.
    p.background = !e.has("background") || text::equalsIgnoreCase(e.get("background"), "white");
    textOf("brindle_login", p.brindle_login);
    textOf("brindle_password", p.brindle_password);
    if (e.has("showintimechart")) {
        const std::string shown = e.get("showintimechart");
        const std::string_view v = text::trim(shown);
        // Only "1" or "0" after trimming changes the mark; any other text leaves it as it was.
        if (v == "1")
            marks.showExitProfits = true;
        else if (v == "0")
            marks.showExitProfits = false;
    }
}

void DataParser::makeKind(const Dictionary& e, std::vector<UnderlyingKindPtr>& kinds) {
    // A record without a name attribute adds nothing.
    if (!e.has("asset_name")) return;
    auto kind = std::make_shared<UnderlyingKind>();
    kind->asset = e.get("asset_name");
    kind->type = e.get("asset_type");
    kind->multiple = e.whole("asset_multiple");
    const std::string exercise = e.get("asset_exercise");
    // Either spelling is stored in its canonical form; any other word leaves exercise at its
    // default.
    if (text::equalsIgnoreCase(exercise, "European"))
        kind->exercise = "European";
    else if (text::equalsIgnoreCase(exercise, "American"))
        kind->exercise = "American";
    // "asset" is the element's own text, which becomes the description.
    kind->description = e.get("asset");
    kinds.push_back(std::move(kind));
}

void DataParser::makeDate(const Dictionary& e, std::vector<ExpirationDatePtr>& expirations) {
    if (!e.has("expiration_type")) return;
    const std::string type = e.get("expiration_type");
    ExpirationDatePtr found;
    for (const ExpirationDatePtr& entry : expirations)
        if (entry && text::equalsIgnoreCase(entry->type, type)) found = entry;
    if (!e.has("expiration_year")) return;
    const int year = e.whole("expiration_year"), month = e.whole("expiration_month"),
              day = e.whole("expiration_day");
    // An impossible day such as 30 February is dropped without a message.
    if (!FileHandling::isCalendarDay(year, month, day)) return;
    const DateTime date = FileHandling::expirationMoment(year, month, day);
    // No duplicate check is made, so the same date twice in the file is stored twice.
    if (found) {
        found->fechas.push_back(date);
        return;
    }
    auto entry = std::make_shared<ExpirationDate>();
    entry->init();
    entry->type = type;
    entry->fechas.push_back(date);
    expirations.push_back(std::move(entry));
}

} // namespace vexa
