/*
 * Writes and reads the two reference lists kept as XML: the asset list of underlying kinds and the
 * expiration calendar. Each writer builds its lines from the in-memory list and hands them to
 * xmlfile::saveLines. readKinds parses the asset file and appends the kinds that pass its check.
 * nodeToCalendar turns one expiration element either into a date added to an existing calendar
 * entry or into a new entry for the caller to append, relying on isCalendarDay and
 * expirationMoment for the date rules.
 */
#include "storage/ReferenceFiles.h"

#include "model/FieldCheck.h"
#include "model/Numbers.h"
#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/XmlDocument.h"

#include <QDomElement>

namespace vexa::FileHandling {
namespace {

int wholeNumber(const std::string& s) {
    return toInt32(text::val(s));
}

} // namespace

std::vector<std::string> assetListLines(const std::vector<UnderlyingKindPtr>& kinds) {
    std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>",
        std::string("<!DOCTYPE assetlist SYSTEM \"") + kDtdServer + "/software/DTDs/assetlist10.dtd\">",
        "<assetlist market=\"cboe\">",
    };
    for (const UnderlyingKindPtr& k : kinds) {
        // Null pointers in the list are passed over and produce no line.
        if (!k) continue;
        std::vector<TagAttributes> attributes{
            {"name", k->asset}, {"type", k->type}, {"multiple", std::to_string(k->multiple)}};
        // Only a kind that names its exercise writes it: the other files read as before.
        if (!k->exercise.empty()) attributes.push_back({"exercise", k->exercise});
        lines.push_back(
            writeTag("asset", attributes, convertString(k->description), true, 1, TextIs::Markup));
    }
    lines.emplace_back("</assetlist>");
    return lines;
}

Status writeXMLKind(const QString& path, const std::vector<UnderlyingKindPtr>& kinds) {
    return xmlfile::saveLines(path, assetListLines(kinds));
}

Status readKinds(const QString& file, std::vector<UnderlyingKindPtr>& kinds) {
    QDomDocument doc;
    bool exists = false;
    Status r = xmlfile::parseFile(file, "assetlist", "an asset list", doc, exists);
    if (!exists || !r.ok()) return r;
    const QDomElement root = doc.documentElement();
    const std::string market = xmlfile::attribute(root, "market");
    // An asset whose multiple cannot be right is left out, and the file's message says so.
    fields::Skipped skipped;
    // Counts every asset element, skipped or not, so the number in the message is the asset's
    // position in the file: a bad multiple on the third asset is reported as asset 3.
    std::int64_t record = 0;
    for (const QDomElement& e : xmlfile::childElements(root)) {
        if (!xmlfile::nameIs(e, "asset")) continue;
        ++record;
        const std::string multiple = xmlfile::attribute(e, "multiple");
        // The multiple is checked before anything is built, so a faulty asset leaves no partial
        // kind in `kinds`.
        if (const fields::Fault fault = fields::countFault(multiple); fault != fields::Fault::None) {
            skipped.add(record, fields::describe(fault, multiple, "the multiple"));
            continue;
        }
        auto kind = std::make_shared<UnderlyingKind>();
        kind->asset = xmlfile::attribute(e, "name");
        kind->type = xmlfile::attribute(e, "type");
        kind->multiple = wholeNumber(multiple);
        // "European" or "American"; anything else is as good as none.
        const std::string exercise = xmlfile::attribute(e, "exercise");
        // Matched regardless of case and stored in one spelling, so "european" becomes "European";
        // any other text leaves exercise as the new kind was constructed.
        if (text::equalsIgnoreCase(exercise, "European"))
            kind->exercise = "European";
        else if (text::equalsIgnoreCase(exercise, "American"))
            kind->exercise = "American";
        // The parser has turned the character references back into the characters.
        kind->description = getValue(e);
        // Every kind gets the root's market, since the file stores it only once, on the assetlist
        // element.
        kind->market = market;
        kinds.push_back(std::move(kind));
    }
    // When assets were skipped, the parse status is replaced by a warning naming them; the kinds
    // that were read stay appended.
    if (!skipped.empty()) return Status().warn(xmlfile::inFile(file, skipped.summary("asset")));
    return r;
}

std::vector<std::string> calendarLines(const std::vector<ExpirationDatePtr>& calendar, const DateTime& now) {
    std::vector<std::string> lines = {
        "<?xml version='1.0' encoding='UTF-8' standalone='no'?>",
        std::string("<!DOCTYPE expcalendar SYSTEM {'") + kDtdServer + "/software/DTDs/cboecalendar10.dtd'}>",
        "<expcalendar market=\"cboe\">",
    };
    for (const ExpirationDatePtr& entry : calendar) {
        if (!entry) continue;
        for (const DateTime& d : entry->fechas) {
            // Null dates and dates in a year before now's year are dropped. Only the year is
            // compared, so a date earlier in now's own year is still written.
            if (d.isNull() || d.year() < now.year()) continue;
            lines.push_back(writeTag("expiration",
                                     {{"type", entry->type},
                                      {"day", std::to_string(d.day())},
                                      {"month", std::to_string(d.month())},
                                      {"year", std::to_string(d.year())}},
                                     {}, true, 1));
        }
    }
    lines.push_back(writeEndTag("expcalendar", 0));
    return lines;
}

Status writeXMLCalendar(const QString& path, const std::vector<ExpirationDatePtr>& calendar,
                        const DateTime& now) {
    return xmlfile::saveLines(path, calendarLines(calendar, now));
}

bool isCalendarDay(int year, int month, int day) {
    // The range check keeps impossible fields away from fromFields; the month comparison then
    // rejects days the month does not have.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return DateTime::fromFields(year, month, day).month() == month; // 31 April is not one
}

DateTime expirationMoment(int year, int month, int day) {
    return DateTime::fromFields(year, month, day, 23, 59);
}

ExpirationDatePtr nodeToCalendar(const QDomElement& element, const std::vector<ExpirationDatePtr>& calendar) {
    const std::string type = xmlfile::attribute(element, "type");
    // Year, month and day take the attributes' leading numbers, so a non-numeric value reads as 0
    // and isCalendarDay rejects the element.
    const int year = wholeNumber(xmlfile::attribute(element, "year"));
    const int month = wholeNumber(xmlfile::attribute(element, "month"));
    const int day = wholeNumber(xmlfile::attribute(element, "day"));
    if (!isCalendarDay(year, month, day)) return nullptr;
    const DateTime date = expirationMoment(year, month, day);
    ExpirationDatePtr found;
    // The whole list is scanned and the last entry of the type wins. That entry is changed through
    // its shared pointer even though the vector itself is const.
    for (const ExpirationDatePtr& entry : calendar)
        if (entry && text::equalsIgnoreCase(entry->type, type)) found = entry;
    if (found) {
        found->fechas.push_back(date);
        return nullptr;
    }
    // With no entry of this type yet, the new one holds only this date; the caller must append it
    // so later elements of the type extend it.
    auto entry = std::make_shared<ExpirationDate>();
    entry->init();
    entry->type = type;
    entry->fechas.push_back(date);
    return entry;
}

} // namespace vexa::FileHandling
