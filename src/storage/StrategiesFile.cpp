/*
 * Converts the strategy-template library between "strategies.xml" and Strategy records.
 * readStrategies parses the file through xmlfile::parseFile and passes each top-level strategy
 * element to nodeToStrategy. nodeToStrategy builds the record and keeps every leg twice: as an
 * Option_op in ops and as its legText string in pre_ops. strategiesLines goes the other way,
 * writing each leg back from ops, and writeXMLStrategies saves those lines atomically. A relative
 * field is held in memory as one "value opNumber" string, joined by relativeField on reading and
 * split again by relativeElement on writing.
 */
#include "storage/StrategiesFile.h"

#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/XmlDocument.h"

#include <QDir>
#include <QDomElement>

namespace vexa::FileHandling {
namespace {

// A relative field ("Higher 0") from an element's text and its `opNumber` attribute.
std::string relativeField(const QDomElement& e) {
    // An element with no text gives an empty field rather than a lone space followed by the
    // opNumber.
    const std::string value = getValue(e);
    if (value.empty()) return {};
    return value + " " + xmlfile::attribute(e, "opNumber");
}

// This reverses the reading in nodeToStrategy. The -1 given there to any other text, like any
// value other than 0 or 1, is written as an empty element.
std::string inTheMoneyText(std::int32_t flag) {
    if (flag == 1) return "Yes";
    if (flag == 0) return "No";
    return {};
}

// Splits a field made by relativeField at its space, so "Higher 0" is written with value "Higher"
// and opNumber "0".
std::string relativeElement(const char* name, const std::string& field) {
    const std::string value(text::field(field, ' ', 1));
    const std::string opNumber(text::field(field, ' ', 2));
    return writeTag(name, {{"opNumber", opNumber}}, value, true, 3);
}

} // namespace

// Any type other than 1 reads as "Sell,". The flag is written as its number, so a leg of type 1
// with asset "Call", flag -1 and strike "Higher 0" begins "Buy,Call,-1,Higher 0,".
std::string legText(const Option_op& leg) {
    return std::string(leg.type == 1 ? "Buy," : "Sell,") + leg.asset + "," + std::to_string(leg.inTheMoney) +
           "," + leg.relativeStrike + "," + leg.relativeAmount + "," + leg.relativeDate;
}

StrategyPtr nodeToStrategy(const QDomElement& element) {
    auto s = std::make_shared<Strategy>();
    // Only "True", in any case, enables the template. A missing attribute reads as empty and
    // leaves the template disabled.
    s->enabled = text::equalsIgnoreCase(xmlfile::attribute(element, "enabled"), "True");
    s->risk = xmlfile::attribute(element, "risk");
    for (const QDomElement& child : xmlfile::childElements(element)) {
        // Child names match ignoring case, and unknown children are skipped. A repeated name,
        // description or purpose keeps the last one.
        if (xmlfile::nameIs(child, "name"))
            s->name = getValue(child);
        else if (xmlfile::nameIs(child, "description"))
            s->description = getValue(child);
        else if (xmlfile::nameIs(child, "purpose"))
            s->purpose = getValue(child);
        else if (xmlfile::nameIs(child, "operation")) {
            // Parts missing from the operation keep the leg's defaults.
            Option_op leg;
            const std::string type = xmlfile::attribute(child, "type");
            // One leg of unknown type discards the whole template, even after earlier legs were
            // read; readStrategies then reports the template by name.
            if (text::equalsIgnoreCase(type, "Purchase"))
                leg.type = 1;
            else if (text::equalsIgnoreCase(type, "Sale"))
                leg.type = 0;
            else
                return nullptr;
            for (const QDomElement& part : xmlfile::childElements(child)) {
                if (xmlfile::nameIs(part, "asset")) {
                    leg.asset = getValue(part);
                } else if (xmlfile::nameIs(part, "inTheMoney")) {
                    const std::string v = getValue(part);
                    leg.inTheMoney = text::equalsIgnoreCase(v, "Yes")  ? 1
                                     : text::equalsIgnoreCase(v, "No") ? 0
                                                                       : -1;
                } else if (xmlfile::nameIs(part, "relativeStrike")) {
                    leg.relativeStrike = relativeField(part);
                } else if (xmlfile::nameIs(part, "relativeAmount")) {
                    leg.relativeAmount = relativeField(part);
                } else if (xmlfile::nameIs(part, "relativeDate")) {
                    leg.relativeDate = relativeField(part);
                }
            }
            // Both lists grow together here, so pre_ops[i] is the text of ops[i].
            s->pre_ops.push_back(legText(leg));
            s->ops.push_back(std::move(leg));
        }
    }
    return s;
}

Status readStrategies(const QString& file, std::vector<StrategyPtr>& stratTypes) {
    QDomDocument doc;
    bool exists = false;
    // parseFile reports a missing file as ok with exists false, so that case returns an ok result
    // and appends nothing.
    Status r = xmlfile::parseFile(file, "strategies", "a strategies file", doc, exists);
    if (!exists || !r.ok()) return r;
    std::vector<std::string> leftOut;
    // Only direct children named "strategy" count; other elements below the root are passed over.
    for (const QDomElement& e : xmlfile::childElements(doc.documentElement())) {
        if (!xmlfile::nameIs(e, "strategy")) continue;
        if (StrategyPtr s = nodeToStrategy(e))
            stratTypes.push_back(std::move(s));
        else
            leftOut.push_back(getValue(e.firstChildElement(QStringLiteral("name"))));
    }
    // The warnings are added after the loop, one per dropped template in file order. The templates
    // that were kept are already appended by then.
    for (const std::string& name : leftOut)
        r.warn("The strategy template \u201C" + name + "\u201D in the file \u201C" +
               QDir::toNativeSeparators(file).toStdString() +
               "\u201D was left out: one of its legs is neither a purchase nor a sale.");
    return r;
}

std::vector<std::string> strategiesLines(const std::vector<StrategyPtr>& stratTypes) {
    // Null entries are skipped both here and in the loop below, so count equals the number of
    // strategy elements written.
    std::size_t count = 0;
    for (const StrategyPtr& s : stratTypes)
        count += s ? 1 : 0;
    std::vector<std::string> lines = {
        "<?xml version='1.0' encoding='UTF-8' standalone='no'?>",
        std::string("<!DOCTYPE strategies SYSTEM {'") + kDtdServer + "/software/DTDs/vexastrats10.dtd'}>",
        writeTag("strategies", {{"count", std::to_string(count)}}, {}, false, 0),
    };
    for (const StrategyPtr& s : stratTypes) {
        if (!s) continue;
        // opCount comes from ops. pre_ops is not written; it is rebuilt from the legs when the
        // file is read.
        lines.push_back(writeTag("strategy",
                                 {{"enabled", s->enabled ? "True" : "False"},
                                  {"opCount", std::to_string(s->ops.size())},
                                  {"risk", s->risk}},
                                 {}, false, 1));
        lines.push_back(writeTag("name", {}, s->name, true, 2));
        lines.push_back(writeTag("description", {}, s->description, true, 2));
        lines.push_back(writeTag("purpose", {}, s->purpose, true, 2));
        for (const Option_op& leg : s->ops) {
            lines.push_back(
                writeTag("operation", {{"type", leg.type == 1 ? "Purchase" : "Sale"}}, {}, false, 2));
            lines.push_back(writeTag("asset", {}, leg.asset, true, 3));
            lines.push_back(writeTag("inTheMoney", {}, inTheMoneyText(leg.inTheMoney), true, 3));
            lines.push_back(relativeElement("relativeStrike", leg.relativeStrike));
            lines.push_back(relativeElement("relativeAmount", leg.relativeAmount));
            lines.push_back(relativeElement("relativeDate", leg.relativeDate));
            lines.push_back(writeEndTag("operation", 2));
        }
        lines.push_back(writeEndTag("strategy", 1));
    }
    lines.push_back(writeEndTag("strategies", 0));
    return lines;
}

Status writeXMLStrategies(const QString& path, const std::vector<StrategyPtr>& stratTypes) {
    return xmlfile::saveLines(path, strategiesLines(stratTypes));
}

} // namespace vexa::FileHandling
