// Every reader of the system's XML files under files made to hurt it, and under the
// encodings and line endings other programs save them in.
#include "StorageFixture.h"
#include "storage/PortfolioFile.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"
#include "storage/XmlDocument.h"
#include "support/Positions.h"

#include <QStringEncoder>
#include <QUrl>
#include <functional>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// A fixed time, fed both to the clock that the portfolio reader uses and to the writers, so that
// two readings of the same content write back identical lines.
const DateTime kNow = DateTime::fromFields(2026, 3, 2, 14, 30);

// One reader with what it read, written back by its writer: two readings are alike when
// these lines are.
struct Reader {
    // The name of the root element, which also serves as the stem of the test file's name and as
    // the key into the written map below.
    const char* root;
    const char* records; // what the message calls the elements below the root
    // Reads a file into one of the fixture's members and returns the reader's status.
    std::function<Status(const QString&)> read;
    // Writes that same member back out through its writer, so that what was read can be compared
    // line by line.
    std::function<std::vector<std::string>()> readBack;
};

// Holds one target of each kind of file, so that the Reader lambdas can write into the fixture and
// read from it.
class HostileFiles : public StorageTest {
protected:
    FixedClock clock{kNow};
    Portfolio portfolio;
    Preference prefs;
    MenuMarks marks;
    std::vector<StrategyPtr> strategies;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;

    // Resets every target. Without this, a second read would add to the results of an earlier one,
    // and the comparison with the read-back of nothing would fail.
    void forget() {
        portfolio = Portfolio();
        prefs = Preference();
        marks = MenuMarks();
        strategies.clear();
        kinds.clear();
        calendar.clear();
    }

    // One reader for each of the five kinds of file. The lambdas capture this, so readers() must
    // be called on a live fixture. The preferences reader is also given the fixture's temporary
    // folder.
    std::vector<Reader> readers() {
        return {
            {"portfolio", "positions",
             [this](const QString& f) {
                 DataParser::Targets t;
                 t.portfolio = &portfolio;
                 t.clock = &clock;
                 return openPortfolio(f, t);
             },
             [this] { return writeXMLPortfolio(portfolio, kNow); }},
            {"preferences", "settings",
             [this](const QString& f) {
                 return readPrefs(f, PrefsTarget{prefs, marks, tmp.path()});
             },
             [this] { return writeXMLPrefs(prefs, marks); }},
            {"strategies", "strategy templates",
             [this](const QString& f) { return readStrategies(f, strategies); },
             [this] { return strategiesLines(strategies); }},
            {"assetlist", "assets", [this](const QString& f) { return readKinds(f, kinds); },
             [this] { return assetListLines(kinds); }},
            {"expcalendar", "expiration dates", [this](const QString& f) { return readPrefs(f, calendar); },
             [this] { return calendarLines(calendar, kNow); }},
        };
    }

    // What each reader's file holds when nothing at all was read into the targets.
    std::vector<std::string> readBackOfNothing(const Reader& reader) {
        // Clears all the targets first, so the lines that come back are the writer's output for
        // empty data, the baseline that a refused file must leave behind.
        forget();
        return reader.readBack();
    }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string nested(const std::string& root, int depth) {
    return "<?xml version='1.0'?>\n<" + root + ">" + repeat("<x>", depth - 1) + repeat("</x>", depth - 1) +
           "</" + root + ">\n";
}

std::string withAttributes(const std::string& root, int count) {
    std::string tag = "<x";
    for (int i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return "<?xml version='1.0'?>\n<" + root + ">" + tag + "/></" + root + ">\n";
}

std::string withRecords(const std::string& root, int count) {
    return "<?xml version='1.0'?>\n<" + root + ">\n" + repeat("<x/>\n", count) + "</" + root + ">\n";
}

// A 4,000-character entity declared in the document type and used 10,000 times: 40 MB of
// text from a 50 KB file.
std::string entityExpansion(const std::string& root) {
    // The declaration and the 10,000 references of five characters each come to about 54,000
    // bytes; if expanded, 4,000 characters times 10,000 uses would be 40,000,000 characters.
    return "<?xml version='1.0'?><!DOCTYPE " + root + " [<!ENTITY big \"" + std::string(4000, 'x') +
           "\">]>\n<" + root + "><x>" + repeat("&big;", 10000) + "</x></" + root + ">\n";
}

} // namespace

// Every case runs against every reader. Cases just inside a limit must read successfully, and
// cases just beyond it must be refused with the exact message and leave the targets empty.
TEST_F(HostileFiles, EveryReaderRefusesFilesBeyondItsLimitsAndReadsThoseAtThem) {
    using Body = std::function<std::string(const std::string& root)>;
    const struct Case {
        const char* what;
        Body body;
        const char* refusal; // empty: read; "%r" stands for what the reader's records are called
    } cases[] = {
        {"an entity declared in the document type", entityExpansion,
         "its document type declares entities or other markup of its own (line 1), which these files never "
         "do"},
        {"an empty internal subset",
         [](const std::string& r) { return "<?xml version='1.0'?><!DOCTYPE " + r + " []>\n<" + r + "/>"; },
         "its document type declares entities or other markup of its own (line 1), which these files never "
         "do"},
        {"nested 65 deep", [](const std::string& r) { return nested(r, 65); },
         "its elements are nested more than 64 deep (line 2)"},
        {"nested 64 deep", [](const std::string& r) { return nested(r, 64); }, ""},
        {"65 attributes", [](const std::string& r) { return withAttributes(r, 65); },
         "an element has more than 64 attributes (line 2)"},
        {"64 attributes", [](const std::string& r) { return withAttributes(r, 64); }, ""},
        {"100,001 records", [](const std::string& r) { return withRecords(r, 100001); },
         "it holds more than 100,000 %r (line 100003)"},
        {"100,000 records", [](const std::string& r) { return withRecords(r, 100000); }, ""},
        // A field longer than any real one is refused before the parser spends seconds on it.
        {"a text of 4 MiB",
         [](const std::string& r) {
             // 4 << 20 is 4,194,304 characters of element text, four times the limit.
             return "<?xml version='1.0'?>\n<" + r + "><x>" + std::string(std::size_t{4} << 20, 'a') +
                    "</x></" + r + ">\n";
         },
         "it holds a text longer than 1 MiB (line 2), far longer than any field of such a file"},
        {"an attribute of 2 MiB",
         [](const std::string& r) {
             // 2 << 20 is 2,097,152 characters inside one attribute; the same 1 MiB limit applies
             // to attribute values as to element text.
             return "<?xml version='1.0'?>\n<" + r + "><x a='" + std::string(std::size_t{2} << 20, 'a') +
                    "'/></" + r + ">\n";
         },
         "it holds a text longer than 1 MiB (line 2), far longer than any field of such a file"},
        {"a text of 1 MiB",
         [](const std::string& r) {
             // 1 << 20, exactly 1 MiB, is read, which shows the limit refuses only a text longer
             // than that.
             return "<?xml version='1.0'?>\n<" + r + "><x>" + std::string(std::size_t{1} << 20, 'a') +
                    "</x></" + r + ">\n";
         },
         ""},
        {"markup-like text in comments, values and character data",
         [](const std::string& r) {
             // Elements in a comment, brackets, equals signs and a CDATA section must not be
             // counted as elements, attributes or an internal subset. The root attribute and the
             // three x elements do carry real "=" values.
             return "<?xml version='1.0'?>\n<!-- <a><a><a> [ = = = -->\n<" + r + " note='x=\"b\" = [y]'>" +
                    "<![CDATA[<a><a> = = ]]>" + repeat("<x a=\"=\" b='='/>", 3) + "</" + r + ">";
         },
         ""},
    };
    for (const Reader& reader : readers()) {
        // Computed before any case runs; each case calls forget() itself before reading.
        const std::vector<std::string> nothing = readBackOfNothing(reader);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.root) + ", " + c.what);
            forget();
            const QString file = path(QString::fromUtf8(reader.root) + QStringLiteral(".xml"));
            write(file, c.body(reader.root));
            const Status r = reader.read(file);
            std::string refusal = c.refusal;
            // Only the first "%r" is replaced, which is enough because each refusal text uses it
            // at most once.
            if (const auto at = refusal.find("%r"); at != std::string::npos)
                refusal.replace(at, 2, reader.records);
            if (refusal.empty()) {
                EXPECT_TRUE(r.ok()) << r.message();
                continue;
            }
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.message(), xmlfile::cannotRead(file, QString::fromStdString(refusal)));
            // An unchanged read-back shows that nothing reached the targets before the refusal.
            EXPECT_EQ(reader.readBack(), nothing); // refused before anything was read
        }
    }
}

// A portfolio whose one field is 64 MiB is refused before any parser reads it.
TEST_F(HostileFiles, APortfolioWithAFieldOf64MiBIsRefusedUnparsed) {
    const QString file = path(QStringLiteral("p.xml"));
    // 64 << 20 is 67,108,864 characters: a file well under the file-size limit whose single field
    // is still refused with the same 1 MiB message.
    write(file, "<?xml version='1.0'?>\n<portfolio><underlying><asset>" +
                    std::string(std::size_t{64} << 20, 'a') + "</asset></underlying></portfolio>\n");
    DataParser::Targets t;
    t.portfolio = &portfolio;
    t.clock = &clock;
    const Status r = openPortfolio(file, t);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message(),
              xmlfile::cannotRead(file, QStringLiteral("it holds a text longer than 1 MiB (line 2), "
                                                       "far longer than any field of such a file")));
    // No asset was added, so the refusal came before any position was built.
    EXPECT_TRUE(portfolio.assets.empty());
}

TEST_F(HostileFiles, AFileBeyondTheSizeLimitIsRefusedUnread) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.root);
        const QString file = path(QString::fromUtf8(reader.root) + QStringLiteral(".xml"));
        write(file, withRecords(reader.root, 1));
        QFile f(file);
        // One byte over kMaxFileBytes. The file is real XML up front and zero bytes after that, so
        // only the size check can account for the refusal.
        ASSERT_TRUE(f.resize(xmlfile::kMaxFileBytes + 1)); // the rest of the file reads as zeros
        const Status r = reader.read(file);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(),
                  xmlfile::cannotRead(
                      file, QStringLiteral("it is larger than 128 MiB, more than such a file ever holds")));
    }
}

// The external DTD defines an entity. The test requires that its text reaches neither the read
// values nor the status messages, whether the reader refuses the file or reads it without
// resolving the entity; the status itself is not asserted either way.
TEST_F(HostileFiles, AnEntityOfAnExternalDocumentTypeIsNeverRead) {
    const QString dtd = path("secret.dtd");
    write(dtd, std::string("<!ENTITY secret \"TOP SECRET\">\n"));
    const std::string doctype =
        "<!DOCTYPE %s SYSTEM \"" + QUrl::fromLocalFile(dtd).toString().toStdString() + "\">";
    const auto withDoctype = [&](const std::string& root, const std::string& body) {
        std::string d = doctype;
        // Puts the root's name into the DOCTYPE in place of the %s placeholder.
        d.replace(d.find("%s"), 2, root);
        // On the declaration's line, so that the document-type line is not simply dropped.
        return "<?xml version='1.0'?>" + d + "\n<" + root + ">" + body + "</" + root + ">\n";
    };
    write(path("p.xml"), withDoctype("portfolio", "<underlying><asset>&secret;</asset><op_type>Buy</op_type>"
                                                  "<op_amount>1</op_amount></underlying>"));
    DataParser::Targets t;
    t.portfolio = &portfolio;
    t.clock = &clock;
    const Status p = openPortfolio(path("p.xml"), t);
    write(path("General.xml"), withDoctype("preferences", "<defaultAsset>&secret;</defaultAsset>"));
    const Status g = readPrefs(path("General.xml"), PrefsTarget{prefs, marks, tmp.path()});

    // The portfolio is checked through its writer's lines, so the test catches the text in
    // whatever field it might have landed.
    for (const std::string& line : writeXMLPortfolio(portfolio, kNow))
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(prefs.defaultAsset.find("SECRET"), std::string::npos) << prefs.defaultAsset;
    EXPECT_EQ(p.message().find("SECRET"), std::string::npos) << p.message();
    EXPECT_EQ(g.message().find("SECRET"), std::string::npos) << g.message();
}

// Builds one file of each kind with letters outside ASCII and reads it as plain UTF-8 to get the
// expected read-back. Then every other encoding and line-ending form of the same text must read
// back identically.
TEST_F(HostileFiles, EncodingsAndLineEndingsReadAlike) {
    // One file of each kind, as the program writes it, with letters beyond ASCII.
    Portfolio p;
    AssetPtr stock = test::heldStock("Société Générale (GLE)").buy(40.25, 100).commission(0).get();
    stock->assetType = "equity";
    stock->operation = stock->currentDate = kNow;
    p.assets.push_back(stock);
    OptionPtr call = test::heldOption("Call", 40)
                         .sell(1.5, 2)
                         .commission(0)
                         .implied(0)
                         .expiring(DateTime::fromFields(2026, 3, 20, 23, 59))
                         .ticker("GLE CH")
                         .asset("Société Générale (GLE)")
                         .get();
    call->operation = call->currentDate = kNow;
    p.options.push_back(call);
    Preference settings;
    settings.setFirstStartValues("/données/Zürich");
    settings.defaultAsset = "Zürich";
    auto straddle = std::make_shared<Strategy>();
    straddle->name = "Straddle « long »";
    straddle->enabled = true;
    straddle->ops = {Option_op{1, "Call", 0, "Higher 0", "Equal 1", "Equal 0"},
                     Option_op{1, "Put", 0, "Lower 0", "Equal 1", "Equal 0"}};
    auto index = std::make_shared<UnderlyingKind>();
    index->asset = "SPX";
    index->type = "index";
    index->multiple = 100;
    index->description = "S&P 500 — Zürich";
    auto monthly = std::make_shared<ExpirationDate>();
    monthly->type = "equity";
    monthly->fechas = {DateTime::fromFields(2026, 6, 19, 23, 59), DateTime::fromFields(2026, 7, 17, 23, 59)};
    // Keyed by root name, so that each reader below finds its own file's lines through
    // reader.root.
    const std::map<std::string, std::vector<std::string>> written = {
        {"portfolio", writeXMLPortfolio(p, kNow)},
        {"preferences", writeXMLPrefs(settings, {true, true})},
        {"strategies", strategiesLines({straddle})},
        {"assetlist", assetListLines({index})},
        {"expcalendar", calendarLines({monthly}, kNow)},
    };

    using Form = std::function<QByteArray(QString)>;
    // Rewrites "UTF-8" in the declaration as "UTF-16", so that the declared encoding matches the
    // bytes. The flags decide whether a byte-order mark is written.
    const auto utf16 = [](QStringConverter::Encoding e, QStringConverter::Flags flags) {
        return [e, flags](QString text) {
            text.replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
            QStringEncoder encoder(e, flags);
            return QByteArray(encoder(text));
        };
    };
    // Replaces every LF with the given ending, so the CR form has no LF at all.
    const auto lineEnds = [](const char* ending) {
        return [ending](QString text) { return text.replace(u'\n', QString::fromLatin1(ending)).toUtf8(); };
    };
    const struct {
        const char* name;
        Form form;
    } forms[] = {
        {"UTF-8 with a byte-order mark",
         [](const QString& t) { return QByteArray("\xEF\xBB\xBF").append(t.toUtf8()); }},
        {"UTF-16 LE with a byte-order mark",
         utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)},
        {"UTF-16 BE with a byte-order mark",
         utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)},
        {"UTF-16 LE without one", utf16(QStringConverter::Utf16LE, QStringConverter::Flag::Default)},
        {"CR LF", lineEnds("\r\n")},
        {"CR", lineEnds("\r")},
        {"UTF-16 BE, CR LF",
         [&](const QString& t) {
             // Line endings are changed first and the text encoded afterwards, so each CR LF
             // becomes two UTF-16 code units.
             return utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(
                 QString(t).replace(u'\n', QStringLiteral("\r\n")));
         }},
    };
    for (const Reader& reader : readers()) {
        const std::vector<std::string> nothing = readBackOfNothing(reader);
        const QString file = path(QString::fromUtf8(reader.root) + QStringLiteral(".xml"));
        // The written lines are joined into one text; every form is then derived from this same
        // QString.
        const QString text = QString::fromUtf8(xmlfile::joinLines(written.at(reader.root)));
        write(file, text.toUtf8());
        const Status plain = reader.read(file);
        ASSERT_TRUE(plain.ok()) << plain.message();
        const std::vector<std::string> expected = reader.readBack();
        // Proves that the plain file produced content. Without that, matching read-backs for the
        // other forms would prove nothing.
        ASSERT_NE(expected, nothing) << reader.root;
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(reader.root) + ", " + f.name);
            forget();
            write(file, f.form(text));
            const Status r = reader.read(file);
            EXPECT_TRUE(r.ok()) << r.message();
            EXPECT_EQ(reader.readBack(), expected);
        }
    }
}

namespace {

// A sound stock position with fixed figures; the hostile cases edit its serialised lines rather
// than the object.
AssetPtr heldStock() {
    AssetPtr a = test::heldStock("INTL BUSINESS MACHINES (IBM)")
                     .buy(80.25, 100)
                     .tradedAt(80.1, 80.25)
                     .commission(10)
                     .quoted(81.5, 81.55)
                     .get();
    a->market = "IBM";
    a->assetType = "equity";
    a->currentDate = a->operation = DateTime::fromFields(2026, 3, 2, 10, 24);
    return a;
}

// A sound short call position. Its strike 80, op_ask 3.05, amount 2, volume 1234 and "Sell" are
// the texts that the cases look for and replace.
OptionPtr heldCall() {
    OptionPtr o = test::heldOption("Call", 80)
                      .sell(2.95, 2)
                      .tradedAt(2.95, 3.05)
                      .commission(14)
                      .quoted(3.1, 3.3)
                      .implied(0)
                      .expiring(DateTime::fromFields(2026, 4, 17, 23, 59))
                      .ticker("IBM DP-E")
                      .asset("INTL BUSINESS MACHINES (IBM)")
                      .get();
    o->market = "cboe";
    o->currentDate = o->operation = DateTime::fromFields(2026, 3, 2, 10, 24);
    o->volume = 1234;
    o->oi = 56789;
    return o;
}

// The lines of one position as the program writes it.
std::vector<std::string> positionLines(const AssetPtr& stock, const OptionPtr& option) {
    Portfolio p;
    if (stock) p.assets.push_back(stock);
    if (option) p.options.push_back(option);
    std::vector<std::string> lines = writeXMLPortfolio(p, kNow);
    // Assumes the writer puts three lines before the positions and ends with </portfolio>.
    return {lines.begin() + 3, lines.end() - 1}; // between <portfolio> and </portfolio>
}

// A position's lines with the text `from` of its element `element` made `to`.
std::vector<std::string> changed(std::vector<std::string> lines, const std::string& element,
                                 const std::string& from, const std::string& to) {
    // Only the first line whose tab-indented element matches is edited, and only the first
    // occurrence of `from` on it. When `from` is missing from that line, the lines come back
    // unchanged and no failure is raised.
    for (std::string& line : lines) {
        if (!line.starts_with("\t<" + element + ">") && !line.starts_with("\t<" + element + " ")) continue;
        const std::size_t at = line.find(from);
        if (at != std::string::npos) line.replace(at, from.size(), to);
        return lines;
    }
    ADD_FAILURE() << "no element " << element;
    return lines;
}

std::string portfolioOf(const std::vector<std::vector<std::string>>& positions) {
    // The declaration names UTF-8 and the positions are joined with LF, so the file differs from
    // the writer's own output only in what the cases changed.
    std::string out = "<?xml version='1.0' encoding='UTF-8'?>\n<portfolio>\n";
    for (const auto& lines : positions)
        for (const std::string& line : lines)
            out += line + "\n";
    return out + "</portfolio>\n";
}

// Every price and the commission must be finite for each position that was kept; a skipped field
// must never leak NaN or infinity into the model.
bool allFinite(const Asset& a) {
    const double figures[] = {a.bid, a.ask, a.op_bid, a.op_ask, a.op_commission};
    return std::all_of(std::begin(figures), std::end(figures), [](double v) { return std::isfinite(v); });
}

} // namespace

// The edited position is placed second, between the sound stock and the sound call. A bad value
// therefore skips "position 2" and leaves two positions, while a sound value keeps all three.
TEST_F(HostileFiles, APositionWithAFigureOrWordThatCannotBeRightIsSkippedAndNamed) {
    const std::vector<std::string> stock = positionLines(heldStock(), nullptr);
    const std::vector<std::string> call = positionLines(nullptr, heldCall());
    const struct Case {
        bool option;
        const char* element;
        const char* from;
        const char* to;
        const char* reason; // empty: the position is read
    } cases[] = {
        {true, "strike", "80", "-5", "the strike \u201C-5\u201D is negative"},
        {true, "strike", "80", "nan", "the strike \u201Cnan\u201D is not a number"},
        {true, "strike", "80", "inf", "the strike \u201Cinf\u201D is not a number"},
        {false, "current_bid", "81.5", "1e309", "the bid \u201C1e309\u201D is not a number"},
        {true, "op_ask", "3.05", "0x1A", "the trade's ask \u201C0x1A\u201D is not a number"},
        {true, "multiple", "100", "-100", "the multiple \u201C-100\u201D is negative"},
        {false, "op_amount", "100", "3000000000", "the quantity \u201C3000000000\u201D is out of range"},
        {true, "op_amount", "2", "-2", "the quantity \u201C-2\u201D is negative"},
        {false, "op_commission", "10", "-10", "the commission \u201C-10\u201D is negative"},
        {true, "current_volume", "1234", "12abc", "the volume \u201C12abc\u201D is not a number"},
        {true, "op_type", "Sell", "Banana", "the operation \u201CBanana\u201D is neither Buy nor Sell"},
        {false, "op_type", "Buy", "Acheter", "the operation \u201CAcheter\u201D is neither Buy nor Sell"},
        {true, "type", "Call", "Banana", "the option type \u201CBanana\u201D is neither Call nor Put"},
        {true, "expiration", "year=\"2026\"", "year=\"1850\"",
         "the expiration's year \u201C1850\u201D is out of range (1900 to 2200)"},
        {false, "operation", "year=\"2026\"", "year=\"99999\"",
         "the trade date's year \u201C99999\u201D is out of range (1900 to 2200)"},
        {true, "currentDate", "month=\"3\"", "month=\"13\"",
         "the quote date's month \u201C13\u201D is out of range (1 to 12)"},
        {true, "expiration", "year=\"2026\" ", "", "the expiration's year is missing"},
        // Sound texts other programs may write.
        {true, "strike", "80", " 80 \n", ""},
        {true, "strike", "80", "8e1", ""},
        {true, "op_type", "Sell", " sell ", ""},
        {true, "strike", "80", "", ""}, // nothing quoted: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " \"" + c.to + "\"");
        forget();
        const std::vector<std::string> hostile = changed(c.option ? call : stock, c.element, c.from, c.to);
        write(path("p.xml"), portfolioOf({stock, hostile, call}));
        DataParser::Targets t;
        t.portfolio = &portfolio;
        t.clock = &clock;
        const Status r = openPortfolio(path("p.xml"), t);
        ASSERT_TRUE(r.ok()) << r.message();
        for (const AssetPtr& a : portfolio.assets)
            EXPECT_TRUE(allFinite(*a));
        for (const OptionPtr& o : portfolio.options)
            EXPECT_TRUE(allFinite(*o) && std::isfinite(o->strike) && std::isfinite(o->multiple));
        // A non-empty reason means the position must be skipped. The file still opens
        // successfully, and its single warning names the position and the reason.
        if (*c.reason) {
            EXPECT_EQ(r.warningText(),
                      xmlfile::inFile(path("p.xml"), "1 position skipped: position 2 (" +
                                                         std::string(c.reason) + "). " + kSkippedKeptInFile));
            EXPECT_EQ(portfolio.assets.size() + portfolio.options.size(), 2U);
            continue;
        }
        EXPECT_TRUE(r.warnings().empty());
        ASSERT_EQ(portfolio.assets.size() + portfolio.options.size(), 3U);
        // The stock goes into assets, and the edited call comes before the sound call in the file,
        // so options[0] is the edited one.
        if (std::string_view(c.element) == "strike") {
            EXPECT_EQ(portfolio.options[0]->strike, *c.to ? 80 : 0);
        }
        if (std::string_view(c.element) == "op_type") {
            // " sell " was read; the stored type is its trimmed text.
            EXPECT_EQ(portfolio.options[0]->op_type, "sell");
        }
    }
}

// Seven bad positions around one sound stock. The first case checks how the warning summarises
// them; the second checks that a file holding nothing but bad positions is refused outright.
TEST_F(HostileFiles, SkippedPositionsAreSummedUpOnceAndAFileOfNothingElseIsRefused) {
    const std::vector<std::string> stock = positionLines(heldStock(), nullptr);
    const std::vector<std::string> bad = changed(positionLines(nullptr, heldCall()), "strike", "80", "nan");
    DataParser::Targets t;
    t.portfolio = &portfolio;
    t.clock = &clock;

    write(path("p.xml"), portfolioOf({bad, bad, stock, bad, bad, bad, bad, bad}));
    const Status some = openPortfolio(path("p.xml"), t);
    ASSERT_TRUE(some.ok()) << some.message();
    const std::string nan = " (the strike \u201Cnan\u201D is not a number)";
    // Only the first five skipped positions are listed, at 1, 2, 4, 5 and 6; positions 7 and 8 are
    // counted as "2 more".
    EXPECT_EQ(some.warningText(),
              xmlfile::inFile(path("p.xml"), "7 positions skipped: position 1" + nan + ", position 2" + nan +
                                                 ", position 4" + nan + ", position 5" + nan +
                                                 ", position 6" + nan + " and 2 more. " +
                                                 kSkippedKeptInFile));
    EXPECT_EQ(portfolio.assets.size(), 1U);
    // Saving must not write the portfolio without its skipped positions over the file.
    EXPECT_TRUE(portfolio.filename.empty());

    // Clears the targets but reuses t, which still points at the fixture's portfolio and clock.
    forget();
    write(path("q.xml"), portfolioOf({bad, bad}));
    const Status none = openPortfolio(path("q.xml"), t);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(
        none.message(),
        xmlfile::cannotRead(path("q.xml"), QString::fromStdString("not one of its positions can be used; 2 "
                                                                  "positions skipped: position 1" +
                                                                  nan + ", position 2" + nan)));
    EXPECT_TRUE(portfolio.options.empty());
    EXPECT_TRUE(portfolio.filename.empty()); // "Save" does not write an empty portfolio over it
}
