/*
 * Writes a portfolio as XML with one element per line and reads it back through DataParser.
 * writeXMLPortfolio emits the declaration, the document-type line, an underlying block for each
 * stock and then an option block for each option; savePortfolio passes these lines to
 * xmlfile::saveLines. openPortfolio checks the first line, the text and the root before it accepts
 * the parse. It then uses the skipped positions to decide whether the file becomes the save target
 * that portfolioSaveTarget and portfolioTitle read.
 */
#include "storage/PortfolioFile.h"

#include "model/Format.h"
#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/XmlDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vexa::FileHandling {
namespace {

// Overloads send each field to the right writer: doubles to writeNumber, 32-bit integers to plain
// decimal.
std::string number(double v) {
    return writeNumber(v);
}
std::string number(std::int32_t v) {
    return std::to_string(v);
}

// A closed element of plain text at one tab, the indent of every child line in an underlying or
// option block.
std::string leaf(const char* name, const std::string& text) {
    return writeTag(name, {}, text, true, 1);
}

// A date element: day, month, four-digit year, hour and minute; seconds are not stored.
std::string dateElement(const char* name, const DateTime& d) {
    // A null date is written as an empty element with no attributes.
    if (d.isNull()) return writeTag(name, {}, {}, true, 1);
    return writeTag(name,
                    {{"day", std::to_string(d.day())},
                     {"month", std::to_string(d.month())},
                     {"year", formatNumber(d.year(), "0000")},
                     {"hour", std::to_string(d.hour())},
                     {"minute", std::to_string(d.minute())}},
                    {}, true, 1);
}

void appendStock(std::vector<std::string>& lines, const Asset& a) {
    // The block is left open here and closed by the writeEndTag at the end. The index leaf is "2"
    // for a stock and "0" for an option.
    lines.push_back(writeTag("underlying", {{"market", a.market}}, {}, false, 0));
    lines.push_back(leaf("index", "2"));
    lines.push_back(leaf("asset", a.asset));
    lines.push_back(leaf("type", a.assetType));
    lines.push_back(dateElement("currentdate", a.currentDate));
    lines.push_back(leaf("current_bid", number(a.bid)));
    lines.push_back(leaf("current_ask", number(a.ask)));
    lines.push_back(dateElement("operation", a.operation));
    lines.push_back(leaf("op_type", a.op_type));
    lines.push_back(leaf("op_amount", number(a.op_amount)));
    lines.push_back(leaf("op_bid", number(a.op_bid)));
    lines.push_back(leaf("op_ask", number(a.op_ask)));
    lines.push_back(leaf("op_commission", number(a.op_commission)));
    lines.push_back(writeEndTag("underlying", 0));
}

void appendOption(std::vector<std::string>& lines, const Option& o, const DateTime& now) {
    // Only a set expiration later than now gives expired="NO"; a null expiration, or one at or
    // before now, gives "YES".
    const bool pending = !o.expiration.isNull() && o.expiration > now;
    lines.push_back(
        writeTag("option", {{"market", o.market}, {"expired", pending ? "NO" : "YES"}, {"type", "American"}},
                 {}, false, 0));
    lines.push_back(leaf("index", "0"));
    lines.push_back(leaf("asset", o.asset));
    lines.push_back(leaf("ticker", o.Ticker));
    lines.push_back(leaf("type", o.type));
    lines.push_back(leaf("strike", number(o.strike)));
    lines.push_back(leaf("multiple", number(o.multiple)));
    lines.push_back(dateElement("expiration", o.expiration));
    lines.push_back(dateElement("currentDate", o.currentDate));
    lines.push_back(leaf("current_bid", number(o.bid)));
    lines.push_back(leaf("current_ask", number(o.ask)));
    lines.push_back(leaf("current_iv", number(o.intrinsic)));
    lines.push_back(leaf("current_tp", number(o.timePremium)));
    lines.push_back(leaf("current_ivol", number(o.implied)));
    lines.push_back(leaf("current_volume", number(o.volume)));
    lines.push_back(leaf("current_oi", number(o.oi)));
    lines.push_back(dateElement("operation", o.operation));
    lines.push_back(leaf("op_type", o.op_type));
    lines.push_back(leaf("op_amount", number(o.op_amount)));
    lines.push_back(leaf("op_bid", number(o.op_bid)));
    lines.push_back(leaf("op_ask", number(o.op_ask)));
    lines.push_back(leaf("op_commission", number(o.op_commission)));
    lines.push_back(leaf("op_iv", number(o.op_intrinsic)));
    lines.push_back(leaf("op_tp", number(o.op_timePremium)));
    lines.push_back(leaf("op_ivol", number(o.op_implied)));
    lines.push_back(leaf("op_volume", number(o.op_volume)));
    lines.push_back(leaf("op_oi", number(o.op_oi)));
    lines.push_back(writeEndTag("option", 0));
}

// The first line's first blank-separated field is the XML declaration's opening.
bool startsAsXml(const QByteArray& bytes) {
    QByteArrayView head(bytes);
    // A UTF-8 byte order mark is skipped so that it cannot hide the declaration. The first line
    // ends at the first CR or LF, or at the end of the data.
    if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
    qsizetype end = 0;
    while (end < head.size() && head[end] != '\n' && head[end] != '\r')
        ++end;
    const QByteArrayView firstLine = head.first(end);
    const std::string_view line(firstLine.data(), static_cast<std::size_t>(firstLine.size()));
    // Case is ignored, so "<?XML" passes too.
    return text::equalsIgnoreCase(text::field(line, ' ', 1), "<?xml");
}

} // namespace

std::vector<std::string> writeXMLPortfolio(const Portfolio& portfolio, const DateTime& now) {
    std::vector<std::string> lines = {
        "<?xml version='1.0' encoding='UTF-8'?>",
        std::string("<!DOCTYPE portfolio SYSTEM '") + kDtdServer + "/vexa/DTDs/portfolio10.dtd'>",
        "<portfolio>",
    };
    // Null pointers are skipped, and all stocks come before any option, whatever order the
    // portfolio holds them in.
    for (const AssetPtr& a : portfolio.assets)
        if (a) appendStock(lines, *a);
    for (const OptionPtr& o : portfolio.options)
        if (o) appendOption(lines, *o, now);
    lines.emplace_back("</portfolio>");
    return lines;
}

Status savePortfolio(const QString& path, const Portfolio& portfolio, const DateTime& now) {
    return xmlfile::saveLines(path, writeXMLPortfolio(portfolio, now));
}

QString portfolioSaveTarget(const Portfolio& portfolio) {
    return QString::fromStdString(portfolio.filename);
}

std::string portfolioTitle(const Portfolio& portfolio) {
    // Example: "/data/Mine.XML" gives "Mine"; a name without the extension is kept whole.
    if (portfolio.filename.empty()) return "Untitled";
    QString name = QFileInfo(QString::fromStdString(portfolio.filename)).fileName();
    if (name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) name.chop(4);
    return name.toStdString();
}

Status openPortfolio(const QString& path, const DataParser::Targets& targets) {
    xmlfile::XmlText text;
    // The order matters: a file whose first line is not an XML declaration is reported as not a
    // portfolio before checkText or the parser can give a less telling error.
    if (Status r = xmlfile::readText(path, text); !r.ok()) return r;
    if (!startsAsXml(text.bytes)) return Status::failure(xmlfile::notOfKind(path, "a Vexa portfolio"));
    if (Status r = xmlfile::checkText(path, text); !r.ok()) return r;
    DataParser parser(targets);
    // When decoded is set, the bytes are taken as UTF-8 text; otherwise the raw bytes go to the
    // parser.
    const bool parsed =
        text.decoded ? parser.ParseText(QString::fromUtf8(text.bytes), true) : parser.Parse(text.bytes, true);
    // An unknown root is reported as the wrong kind of file even when parsing failed; a known root
    // with bad content is reported as unreadable below.
    if (!parser.root().empty() && !DataParser::knowsRoot(parser.root()))
        return Status::failure(xmlfile::notOfKind(path, "a Vexa portfolio"));
    if (!parsed)
        return Status::failure(xmlfile::cannotRead(path, QString::fromStdString(parser.errorMessage())));
    const fields::Skipped& skipped = parser.skippedPositions();
    // The file is refused only when every position seen was skipped; with some positions left, it
    // opens with the warning at the end instead.
    if (!skipped.empty() && skipped.count() == parser.positionsSeen()) {
        std::string summary = skipped.summary("position");
        summary.pop_back(); // its full stop
        return Status::failure(xmlfile::cannotRead(
            path,
            QStringLiteral("not one of its positions can be used; %1").arg(QString::fromStdString(summary))));
    }
    // Only a portfolio file becomes the file that "Save Portfolio" writes back to, and only
    // when every position of it was read: saving over a file with positions left out would
    // lose them for good.
    if (parser.root() == "portfolio" && targets.portfolio) {
        const std::string here = QFileInfo(path).absoluteFilePath().toStdString();
        // After a full read the file becomes the save target. After a partial read, a save target
        // that already pointed here is cleared, so Save Portfolio no longer writes back over it.
        if (skipped.empty())
            targets.portfolio->filename = here;
        else if (targets.portfolio->filename == here)
            targets.portfolio->filename.clear();
    }
    if (!skipped.empty())
        return Status().warn(xmlfile::inFile(path, skipped.summary("position") + " " + kSkippedKeptInFile));
    return {};
}

bool looksLikePortfolio(const QString& path) {
    if (!QFileInfo(path).isFile()) return false; // nothing that would keep the opening waiting
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray head = file.read(1024);
    // encodingForData is told that the text starts with "<", so it can recognise UTF-16 or UTF-32
    // heads. The head is re-encoded as UTF-8 so that the byte search below works for those files
    // too.
    if (const auto encoding = QStringDecoder::encodingForData(head, u'<')) {
        QStringDecoder decoder(*encoding);
        head = QString(decoder(head)).toUtf8();
    }
    return head.contains("<portfolio>") || head.contains("<portfolio ");
}

} // namespace vexa::FileHandling
