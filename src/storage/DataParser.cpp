#include "storage/DataParser.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "storage/ReferenceFiles.h"

#include <array>

namespace vexa {
namespace {

std::string lower(const QString& s) {
    return text::toLower(s.toStdString());
}

// A date from the five keys "<prefix>_year", "_month", "_day", "_hour", "_minute".
DateTime dateFrom(const DataParser::Dictionary& e, const std::string& prefix) {
    return DateTime::fromFields(e.whole(prefix + "_year"), e.whole(prefix + "_month"),
                                e.whole(prefix + "_day"), e.whole(prefix + "_hour"),
                                e.whole(prefix + "_minute"));
}

} // namespace

void DataParser::Dictionary::set(std::string_view key, std::string value) {
    entries_.insert_or_assign(text::toLower(key), std::move(value));
}

void DataParser::Dictionary::append(std::string_view key, std::string_view more) {
    entries_[text::toLower(key)].append(more);
}

bool DataParser::Dictionary::has(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

std::string DataParser::Dictionary::get(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::string() : it->second;
}

double DataParser::Dictionary::number(std::string_view key) const {
    return text::val(get(key));
}

std::int32_t DataParser::Dictionary::whole(std::string_view key) const {
    return toInt32(number(key));
}

DataParser::DataParser(Targets targets) : targets_(std::move(targets)) {}

bool DataParser::knowsRoot(std::string_view root) {
    static constexpr std::array<std::string_view, 4> known = {"portfolio", "preferences", "expcalendar",
                                                              "assetlist"};
    for (std::string_view k : known)
        if (text::equalsIgnoreCase(root, k)) return true;
    return false;
}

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
        if (failed_) return false;
    }
    return true;
}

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
    if (name != "packlist") {
        currentTag = name;
        addCData = true;
        textStarted = false;
    }
    for (const QXmlStreamAttribute& a : attributes)
        element.set(name + "_" + lower(a.name().toString()), a.value().toString().toStdString());
    ++tagcounter;
}

void DataParser::CharacterData(const QString& qtext) {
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
    if (name == "strategy") {
        // Templates are read from their own file, not through this reader.
    } else if (name == "preferences") {
        if (targets_.prefs && targets_.marks)
            makePrefs(element, PrefsTarget{*targets_.prefs, *targets_.marks, targets_.settingsFolder});
    } else if (name == "underlying" && treeItem == "portfolio") {
        if (targets_.portfolio) targets_.portfolio->assets.push_back(makeAsset(element));
        element.clear();
    } else if (name == "option" && treeItem == "portfolio") {
        const DateTime now = targets_.clock ? targets_.clock->now() : SystemClock().now();
        if (targets_.portfolio) targets_.portfolio->options.push_back(makeOption(element, now));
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
    if (failed_) return;
    failed_ = true;
    errorMessage_ = message.toStdString();
}

AssetPtr DataParser::makeAsset(const Dictionary& e) {
    AssetPtr a = std::make_shared<Asset>();
    a->market = e.get("underlying_market");
    a->index = e.whole("index");
    a->asset = e.get("asset");
    // The stock's kind, written from assetType, comes back as its type.
    a->type = e.get("type");
    if (e.has("currentdate_day")) a->currentDate = dateFrom(e, "currentdate");
    a->bid = e.number("current_bid");
    a->ask = e.number("current_ask");
    if (e.has("operation_day")) a->operation = dateFrom(e, "operation");
    a->op_type = e.get("op_type");
    a->op_amount = e.whole("op_amount");
    a->op_bid = e.number("op_bid");
    a->op_ask = e.number("op_ask");
    a->op_commission = e.number("op_commission");
    a->saved = true;
    a->Ticker = a->asset;
    a->makeDescription();
    return a;
}

OptionPtr DataParser::makeOption(const Dictionary& e, const DateTime& now) {
    OptionPtr o = std::make_shared<Option>();
    if (e.has("option_market")) {
        o->market = e.get("option_market");
        o->expired = text::equalsIgnoreCase(e.get("option_expired"), "YES");
    }
    o->index = e.whole("index");
    o->asset = e.get("asset");
    o->Ticker = e.get("ticker");
    o->type = e.get("type");
    o->strike = e.number("strike");
    o->multiple = e.number("multiple");
    o->expiration = o->currentDate = o->operation = now;
    if (e.has("expiration_day")) o->expiration = dateFrom(e, "expiration");
    if (e.has("currentdate_day")) o->currentDate = dateFrom(e, "currentdate");
    if (e.has("operation_day")) o->operation = dateFrom(e, "operation");
    o->bid = e.number("current_bid");
    o->ask = e.number("current_ask");
    o->intrinsic = e.number("current_iv");
    o->timePremium = e.number("current_tp");
    o->implied = e.number("current_ivol");
    o->volume = e.whole("current_volume");
    o->oi = e.whole("current_oi");
    o->op_type = e.get("op_type");
    o->op_amount = e.whole("op_amount");
    o->op_bid = e.number("op_bid");
    o->op_ask = e.number("op_ask");
    o->op_commission = e.number("op_commission");
    o->op_intrinsic = e.number("op_iv");
    o->op_timePremium = e.number("op_tp");
    o->op_implied = e.number("op_ivol");
    o->op_volume = e.whole("op_volume");
    o->op_oi = e.number("op_oi");
    o->saved = true;
    o->makeDescription();
    return o;
}

void DataParser::makePrefs(const Dictionary& e, const PrefsTarget& target) {
    Preference& p = target.prefs;
    MenuMarks& marks = target.marks;
    const auto number = [&](const char* key, double& field) {
        if (e.has(key)) field = e.number(key);
    };
    const auto whole = [&](const char* key, std::int32_t& field) {
        if (e.has(key)) field = e.whole(key);
    };
    const auto textOf = [&](const char* key, std::string& field) {
        if (e.has(key)) field = e.get(key);
    };
    number("flatfee", p.flatFee);
    number("cpert", p.CperT);
    number("lag", p.lag);
    number("maxloss", p.maxLoss);
    number("rfrate", p.rfRate);
    number("maxlapse", p.maxLapse);
    p.priceWidth = e.has("pricewidth") ? e.number("pricewidth") : 2.0;
    whole("dataoptions", p.dataOptions);
    whole("graphspeed", p.graphSpeed);
    if (e.has("enlt")) p.enLT = e.whole("enlt") == 1;
    if (e.has("viewdecimal")) {
        const std::int32_t v = e.whole("viewdecimal");
        if (v == 1 || v == 0) p.viewDecimal = marks.viewDecimal = v == 1;
    }
    textOf("userfont", p.userFont);
    textOf("defaultasset", p.defaultAsset);
    textOf("columnwidths", p.columnWidths);
    textOf("assettablewidths", p.AssetTableWidths);
    if (e.has("datasource") && text::equalsIgnoreCase(e.get("datasource_market"), "CBOE"))
        p.CBOEURL = e.get("datasource");
    whole("windowsize_width", p.winWidth);
    whole("windowsize_height", p.winHeight);
    whole("stratsize_width", p.stratWidth);
    whole("stratsize_height", p.stratHeight);
    if (e.has("datapath")) {
        const std::string v = e.get("datapath");
        p.dataPath = v.empty() ? FileHandling::additionalDataPath(target.settingsFolder) : v;
    }
    textOf("historical", p.historical);
    if (e.has("showsensitivities")) p.showSensitivities = e.whole("showsensitivities") == 1;
    textOf("webaddresses_help", p.helpServer);
    textOf("webaddresses_exchange", p.exchangeSite);
    textOf("webaddresses_dataservice", p.dataServiceSite);
    textOf("webaddresses_subscribe", p.subscribePage);
    textOf("webaddresses_eoddownload", p.eodServer);
    p.background = !e.has("background") || text::equalsIgnoreCase(e.get("background"), "white");
    textOf("brindle_login", p.brindle_login);
    textOf("brindle_password", p.brindle_password);
    if (e.has("showintimechart")) {
        const std::string shown = e.get("showintimechart");
        const std::string_view v = text::trim(shown);
        if (v == "1")
            marks.showExitProfits = true;
        else if (v == "0")
            marks.showExitProfits = false;
    }
}

void DataParser::makeKind(const Dictionary& e, std::vector<UnderlyingKindPtr>& kinds) {
    if (!e.has("asset_name")) return;
    auto kind = std::make_shared<UnderlyingKind>();
    kind->asset = e.get("asset_name");
    kind->type = e.get("asset_type");
    kind->multiple = e.whole("asset_multiple");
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
    if (!FileHandling::isCalendarDay(year, month, day)) return;
    const DateTime date = FileHandling::expirationMoment(year, month, day);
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
