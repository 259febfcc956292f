/*
 * Writes and reads the preferences file. writeXMLPrefs turns a Preference and the menu marks into
 * XML lines: a fixed set of elements, then optional ones that appear only when a setting differs
 * from its unset state. savePrefs hands those lines to xmlfile::saveLines. readPrefs parses the
 * file and, only when it exists and parses as a preferences document, nodeToPrefs walks the root's
 * children and routes each one by its lower-cased tag name. The numeric figures go through
 * setPreferenceFigure, which checks each against its range and falls back to the shared
 * first-start Preference; the calendar overload of readPrefs collects expiration elements through
 * nodeToCalendar.
 */
#include "storage/PrefsFile.h"

#include "marketdata/DelayedQuotes.h"
#include "model/FieldCheck.h"
#include "model/Numbers.h"
#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/ReferenceFiles.h"
#include "storage/XmlDocument.h"

#include <QDir>
#include <QDomElement>
#include <algorithm>
#include <cmath>

namespace vexa::FileHandling {
namespace {

// Booleans are stored as "1" or "0". The reader takes only "1" as true, so any other text reads as
// false, or for enLT leaves the flag unchanged.
std::string flag(bool on) {
    return on ? "1" : "0";
}

std::string element(const char* name, const std::string& text,
                    const std::vector<TagAttributes>& attributes = {}) {
    return writeTag(name, attributes, text, true, 1);
}

// Takes the leading number of the text and converts it with toInt32; used for the integer settings
// and the window and strategy sizes.
std::int32_t wholeNumber(const std::string& s) {
    return toInt32(text::val(s));
}

// One Preference holding the first-start values, built on the first call and kept for the rest of
// the run. The range checks fall back to its figures instead of building a new Preference each
// time.
const Preference& firstStart() {
    static const Preference p = [] {
        Preference f;
        f.setFirstStartValues({});
        return f;
    }();
    return p;
}

} // namespace

// Walks the comma-separated fields from the first. It keeps each field serviceSymbol accepts,
// drops fields it rejects and later repeats of a symbol already kept, and stops once
// kRecentSymbols are collected, so fields past that point are never examined.
std::vector<std::string> recentSymbols(std::string_view text) {
    std::vector<std::string> out;
    const int n = text::countFields(text, ',');
    for (int i = 1; i <= n && out.size() < kRecentSymbols; ++i)
        if (const std::optional<std::string> s = serviceSymbol(text::field(text, ',', i));
            s && std::find(out.begin(), out.end(), *s) == out.end())
            out.push_back(*s);
    return out;
}

// The rate must parse as a number from 0 to 1e9 inclusive. The cast drops the fraction, so "2.9"
// gives 2, while "-1" or a text that is not a number gives kDefaultMinTransferRate.
std::int64_t minTransferRateOf(std::string_view text) {
    const std::optional<double> rate = fields::number(std::string(text));
    return rate && *rate >= 0 && *rate <= 1e9 ? static_cast<std::int64_t>(*rate) : kDefaultMinTransferRate;
}

// Accepts 1 to 1048576 MiB, with the fraction dropped: "1.7" gives 1, while "0.5" is below the
// floor and gives kDefaultMaxUnpackedMiB.
std::int64_t maxUnpackedMiBOf(std::string_view text) {
    const std::optional<double> mib = fields::number(std::string(text));
    return mib && *mib >= 1 && *mib <= 1048576.0 ? static_cast<std::int64_t>(*mib) : kDefaultMaxUnpackedMiB;
}

// The fixed part is 27 lines: the prolog, the doctype, the root, 23 elements and the closing tag.
// Each optional element below adds one line before the closing tag, in the order shown.
// nodeToPrefs dispatches on element names, so it does not depend on this order.
std::vector<std::string> writeXMLPrefs(const Preference& p, const MenuMarks& marks) {
    std::vector<std::string> lines{
        "<?xml version='1.0' encoding='UTF-8'?>",
        std::string("<!DOCTYPE preferences SYSTEM '") + kDtdServer + "/software/DTDs/vexaprefs10.dtd'>",
        "<preferences version='2.0' autorun='False'>",
        element("flatFee", writeNumber(p.flatFee)),
        element("CperT", writeNumber(p.CperT)),
        element("lag", writeNumber(p.lag)),
        element("maxLoss", writeNumber(p.maxLoss)),
        element("rfRate", writeNumber(p.rfRate)),
        element("maxLapse", writeNumber(p.maxLapse)),
        element("dataOptions", std::to_string(p.dataOptions)),
        element("enLT", flag(p.enLT)),
        element("userFont", p.userFont),
        element("graphSpeed", std::to_string(p.graphSpeed)),
        element("viewDecimal", flag(marks.viewDecimal)),
        element("defaultAsset", p.defaultAsset),
        element("dataSource", p.CBOEURL, {{"market", "CBOE"}}),
        element("windowSize", {},
                {{"width", std::to_string(p.winWidth)}, {"height", std::to_string(p.winHeight)}}),
        element("stratSize", {},
                {{"width", std::to_string(p.stratWidth)}, {"height", std::to_string(p.stratHeight)}}),
        element("pricewidth", writeNumber(p.priceWidth)),
        element("columnWidths", p.columnWidths),
        element("assetTableWidths", p.AssetTableWidths),
        element("datapath", p.dataPath),
        element("historical", p.historical),
        element("background", p.background ? "white" : "black"),
        // The password lives in the platform's credential store, never in this file.
        element("brindle", {}, {{"login", p.brindle_login}, {"password", ""}}),
        element("showintimechart", flag(marks.showExitProfits)),
    };
    // These are written only when on, or when pricing is Tree. nodeToPrefs changes them only when
    // their element is present, so a file without them leaves whatever the target already held.
    if (p.showSensitivities) lines.push_back(element("showSensitivities", "1"));
    if (p.maxLossPathOnly) lines.push_back(element("maxLossPathOnly", "1"));
    if (p.pricing == Preference::Pricing::Tree) lines.push_back(element("pricing", {}, {{"model", "tree"}}));
    // The Help commands' addresses, only once the user has set one: files without them
    // keep the form every earlier version reads and writes.
    if (!(p.helpServer.empty() && p.exchangeSite.empty() && p.dataServiceSite.empty() &&
          p.subscribePage.empty() && p.eodServer.empty()))
        lines.push_back(element("webAddresses", {},
                                {{"help", p.helpServer},
                                 {"exchange", p.exchangeSite},
                                 {"dataService", p.dataServiceSite},
                                 {"subscribe", p.subscribePage},
                                 {"eodDownload", p.eodServer}}));
    // The delayed-quote service's address only once the user changed it, and the symbols
    // last downloaded from it.
    if (!text::trim(p.delayedQuotes).empty() || !p.recentSymbols.empty()) {
        // Joined with commas and no spaces, the form recentSymbols splits again when the file is
        // read.
        std::string symbols;
        for (const std::string& s : p.recentSymbols)
            symbols += (symbols.empty() ? "" : ",") + s;
        lines.push_back(element("delayedQuotes", {}, {{"service", p.delayedQuotes}, {"symbols", symbols}}));
    }
    // The download limits, only once the user changed them.
    if (p.minTransferRate != kDefaultMinTransferRate || p.maxUnpackedMiB != kDefaultMaxUnpackedMiB)
        lines.push_back(element("downloads", {},
                                {{"minRate", std::to_string(p.minTransferRate)},
                                 {"maxUnpacked", std::to_string(p.maxUnpackedMiB)}}));
    // The files of File ▸ Open Recent, only when there are some.
    if (!marks.recentFiles.empty()) {
        // Written as attributes file1, file2 and so on, in list order and at most kRecentFiles of
        // them; the reader looks up exactly file1 to file10.
        std::vector<TagAttributes> files;
        for (std::size_t i = 0; i < marks.recentFiles.size() && i < kRecentFiles; ++i)
            files.push_back({"file" + std::to_string(i + 1), marks.recentFiles[i]});
        lines.push_back(element("recentFiles", {}, files));
    }
    lines.emplace_back("</preferences>");
    return lines;
}

Status savePrefs(const QString& path, const Preference& prefs, const MenuMarks& marks) {
    return xmlfile::saveLines(path, writeXMLPrefs(prefs, marks));
}

// The document is applied only when the file exists and parsed with a preferences root. Otherwise
// the target is untouched and the status is returned as it came, ok for a missing file.
Status readPrefs(const QString& file, const PrefsTarget& target) {
    QDomDocument doc;
    bool exists = false;
    Status r = xmlfile::parseFile(file, "preferences", "a preferences file", doc, exists);
    if (exists && r.ok()) nodeToPrefs(doc.documentElement(), target);
    return r;
}

Status readPrefs(const QString& file, std::vector<ExpirationDatePtr>& calendar) {
    QDomDocument doc;
    bool exists = false;
    Status r = xmlfile::parseFile(file, "expcalendar", "an expiration calendar", doc, exists);
    if (!exists || !r.ok()) return r;
    // Each expiration element either extends an entry already in `calendar` or yields a new one,
    // which is appended here so a later element of the same type finds and extends it. Entries
    // present before the call are extended too, and other child elements are ignored.
    for (const QDomElement& e : xmlfile::childElements(doc.documentElement())) {
        if (!xmlfile::nameIs(e, "expiration")) continue;
        if (ExpirationDatePtr added = nodeToCalendar(e, calendar)) calendar.push_back(std::move(added));
    }
    return r;
}

// Resolves the folder name against the settings folder and creates it with any missing parents.
// The result of mkpath is not checked, so the cleaned absolute path is returned either way.
std::string additionalDataPath(const QString& settingsFolder) {
    const QString path = QDir(settingsFolder).absoluteFilePath(QString::fromUtf8(kAdditionalDataFolder));
    QDir().mkpath(path);
    return QDir::cleanPath(path).toStdString();
}

// Every key first reads the text's leading number. Only lag, rfrate and pricewidth check it
// against a range, and maxlapse reparses the whole text; flatfee, cpert and maxloss take any
// value. Example: lag "30" is beyond 24 and takes the first-start lag; rfrate "-0.02" stays;
// pricewidth "100" stays but "100.5" does not.
bool setPreferenceFigure(Preference& p, std::string_view key, std::string_view text) {
    const Preference& start = firstStart();
    const double v = text::val(text);
    if (key == "flatfee") {
        p.flatFee = v;
    } else if (key == "cpert") {
        p.CperT = v;
    } else if (key == "maxloss") {
        p.maxLoss = v;
    } else if (key == "lag") {
        p.lag = std::fabs(v) <= 24 ? v : start.lag;
    } else if (key == "rfrate") {
        p.rfRate = std::fabs(v) <= 1 ? v : start.rfRate;
    } else if (key == "pricewidth") {
        p.priceWidth = v >= 0 && v <= 100 ? v : start.priceWidth;
    } else if (key == "maxlapse") {
        // Not the leading number: "nan" must not read as 0 hours.
        const std::optional<double> hours = fields::number(text);
        p.maxLapse = hours && *hours >= 0 ? *hours : start.maxLapse;
    } else {
        return false;
    }
    return true;
}

// Called before the loop in nodeToPrefs, so a file with neither element still ends with these two
// values rather than whatever the target held.
void setUnstatedFigures(Preference& p) {
    p.priceWidth = firstStart().priceWidth;
    p.maxLapse = firstStart().maxLapse;
}

void nodeToPrefs(const QDomElement& root, const PrefsTarget& target) {
    Preference& p = target.prefs;
    MenuMarks& marks = target.marks;
    // Defaults go in first so that the file's own element, read later in the loop, overrides them.
    setUnstatedFigures(p);
    p.historical = kHistoricalServiceAddress;
    for (const QDomElement& e : xmlfile::childElements(root)) {
        // Tag names are compared in lower case, so "FlatFee" and "flatfee" match alike, and the
        // order of elements in the file does not matter.
        const std::string n = text::toLower(e.tagName().toStdString());
        const std::string v = getValue(e);
        const auto attribute = [&](const char* name) { return xmlfile::attribute(e, name); };
        // The numeric figures are handled first. Any name that neither that call nor the chain
        // below recognizes is skipped without a message.
        if (setPreferenceFigure(p, n, v)) continue;
        if (n == "dataoptions")
            p.dataOptions = wholeNumber(v);
        else if (n == "graphspeed")
            p.graphSpeed = wholeNumber(v);
        else if (n == "enlt") {
            // Only "1" switches it on. Any other value leaves enLT as it was, unlike the flags
            // below, which turn false.
            if (v == "1") p.enLT = true;
        } else if (n == "userfont")
            p.userFont = v;
        else if (n == "defaultasset")
            p.defaultAsset = v;
        else if (n == "columnwidths")
            p.columnWidths = v;
        else if (n == "assettablewidths")
            p.AssetTableWidths = v;
        else if (n == "viewdecimal")
            p.viewDecimal = marks.viewDecimal = v == "1";
        else if (n == "datasource") {
            // A dataSource for any other market is ignored, and CBOEURL keeps its value.
            if (text::equalsIgnoreCase(attribute("market"), "CBOE")) p.CBOEURL = v;
        } else if (n == "showsensitivities") {
            p.showSensitivities = v == "1";
        } else if (n == "maxlosspathonly") {
            p.maxLossPathOnly = v == "1";
        } else if (n == "pricing") {
            // Any model other than "tree", in any case, selects Market pricing.
            p.pricing = text::equalsIgnoreCase(attribute("model"), "tree") ? Preference::Pricing::Tree
                                                                           : Preference::Pricing::Market;
        } else if (n == "webaddresses") {
            p.helpServer = attribute("help");
            p.exchangeSite = attribute("exchange");
            p.dataServiceSite = attribute("dataService");
            p.subscribePage = attribute("subscribe");
            p.eodServer = attribute("eodDownload");
        } else if (n == "recentfiles") {
            // The list is replaced, not merged. Empty slots are skipped, so a file with only file1
            // and file3 gives a two-entry list.
            marks.recentFiles.clear();
            for (std::size_t i = 1; i <= kRecentFiles; ++i) {
                const std::string file = attribute(("file" + std::to_string(i)).c_str());
                if (!file.empty()) marks.recentFiles.push_back(file);
            }
        } else if (n == "downloads") {
            // Each attribute is checked on its own; an invalid one falls back to its default
            // without affecting the other.
            p.minTransferRate = minTransferRateOf(attribute("minRate"));
            p.maxUnpackedMiB = maxUnpackedMiBOf(attribute("maxUnpacked"));
        } else if (n == "delayedquotes") {
            p.delayedQuotes = attribute("service");
            p.recentSymbols = recentSymbols(attribute("symbols"));
        } else if (n == "windowsize") {
            p.winWidth = wholeNumber(attribute("width"));
            p.winHeight = wholeNumber(attribute("height"));
        } else if (n == "stratsize") {
            p.stratWidth = wholeNumber(attribute("width"));
            p.stratHeight = wholeNumber(attribute("height"));
        } else if (n == "datapath") {
            // An empty data path makes the reader create the "Additional Data" folder and store
            // its path instead.
            p.dataPath = v.empty() ? additionalDataPath(target.settingsFolder) : v;
        } else if (n == "historical") {
            // An empty element keeps the service address set before the loop.
            if (!v.empty()) p.historical = v;
        } else if (n == "background")
            p.background = text::equalsIgnoreCase(v, "white");
        else if (n == "brindle") {
            p.brindle_login = attribute("login");
            p.brindle_password = attribute("password");
        } else if (n == "showintimechart") {
            // The two "Show … Profits/Losses" items are a pair: exactly one is marked.
            const std::string_view index = text::trim(v);
            // After trimming, any text other than "1" or "0" leaves the mark unchanged.
            if (index == "1")
                marks.showExitProfits = true;
            else if (index == "0")
                marks.showExitProfits = false;
        }
    }
}

} // namespace vexa::FileHandling
