/*
 * Checks the text helpers that the storage writers and readers rely on. Element lines are built
 * with tab indentation and escaped text or attributes. Text is turned into numeric references and
 * back. The value of a serialised element is extracted and its references decoded. A document-type
 * line is stripped from the prolog only. Two folders are located: the user's preferences folder,
 * and the folder of delivered data, found by searching from a program folder through a temporary
 * tree that the StorageTest fixture builds.
 */
#include "storage/FileHandling.h"

#include "StorageFixture.h"
#include "storage/XmlDocument.h"

#include <QStandardPaths>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// One writeTag call: the fields are its arguments in order, `what` labels a failure, and
// `expected` is the exact line that should come out, tabs included.
struct TagCase {
    const char* what;
    std::string name;
    std::vector<TagAttributes> attributes;
    std::string text;
    bool close;
    int indent;
    std::string expected;
};

} // namespace

TEST(WriteTag, LinesAsTheFilesShowThem) {
    const std::vector<TagCase> cases = {
        {"start tag alone",
         "option",
         {{"market", "cboe"}, {"expired", "NO"}},
         "",
         false,
         0,
         R"(<option market="cboe" expired="NO">)"},
        {"element on one line", "asset", {}, "IBM", true, 1, "\t<asset>IBM</asset>"},
        {"empty element",
         "currentdate",
         {{"day", "1"}},
         "",
         true,
         2,
         "\t\t<currentdate day=\"1\"></currentdate>"},
        {"text escaped",
         "name",
         {},
         "Buy & hold <fast> \"now\"",
         true,
         0,
         "<name>Buy &amp; hold &lt;fast&gt; \"now\"</name>"},
        {"attribute escaped",
         "brindle",
         {{"login", "a\"b&c<d>"}},
         "",
         true,
         0,
         "<brindle login=\"a&quot;b&amp;c&lt;d&gt;\"></brindle>"},
        {"white space in an attribute kept as references",
         "s",
         {{"risk", "a\tb\nc"}},
         "",
         true,
         0,
         "<s risk=\"a&#9;b&#10;c\"></s>"},
        {"characters XML cannot carry left out",
         "name",
         {},
         std::string("a\x01"
                     "b\rc",
                     5),
         true,
         0,
         "<name>ab&#13;c</name>"},
        {"UTF-8 text as it stands",
         "d",
         {},
         "Soci\xC3\xA9t\xC3\xA9",
         true,
         0,
         "<d>Soci\xC3\xA9t\xC3\xA9</d>"},
    };
    // The indent argument becomes that many leading tabs. With close false only the start tag is
    // written; with close true the end tag follows on the same line, even when the text is empty.
    for (const TagCase& c : cases)
        EXPECT_EQ(writeTag(c.name, c.attributes, c.text, c.close, c.indent), c.expected) << c.what;
    // TextIs::Markup writes the text as it stands. The reference "&#38;" that convertString
    // already produced is therefore not escaped a second time into "&amp;#38;".
    EXPECT_EQ(writeTag("asset", {}, "AT&#38;T", true, 1, TextIs::Markup), "\t<asset>AT&#38;T</asset>");
    EXPECT_EQ(writeEndTag("strategy", 1), "\t</strategy>");
    EXPECT_EQ(writeEndTag("portfolio", 0), "</portfolio>");
}

// Every character other than a letter, a digit or a blank becomes a decimal reference to its code
// point. So "é", two bytes in UTF-8, becomes the single reference &#233;, and a tab becomes &#9;.
// The control character 0x07 is dropped altogether.
TEST(ConvertString, KeepsLettersDigitsAndBlanksOnly) {
    EXPECT_EQ(convertString("AT&T Inc."), "AT&#38;T Inc&#46;");
    EXPECT_EQ(convertString("Dow Jones (1/100)"), "Dow Jones &#40;1&#47;100&#41;");
    EXPECT_EQ(convertString("a<b>\"c\""), "a&#60;b&#62;&#34;c&#34;");
    EXPECT_EQ(convertString("Soci\xC3\xA9t\xC3\xA9"), "Soci&#233;t&#233;");
    EXPECT_EQ(convertString("tab\there"), "tab&#9;here");
    EXPECT_EQ(convertString(std::string("bell\x07", 5)), "bell");
    EXPECT_EQ(convertString("Plain 123"), "Plain 123");
}

// Only &amp; turns back into a character. Every other complete reference is removed, together with
// the character it stood for. An ampersand with no semicolon after it stays as it is.
TEST(ConvertFromHTML, AmpersandBackOtherReferencesDropped) {
    EXPECT_EQ(convertFromHTML("AT&amp;T"), "AT&T");
    EXPECT_EQ(convertFromHTML("a&#46;b"), "ab");
    EXPECT_EQ(convertFromHTML("x&lt;y"), "xy");
    // Each reference is judged on its own, also after an ampersand earlier in the text.
    EXPECT_EQ(convertFromHTML("A&amp;B&#46;C"), "A&BC");
    EXPECT_EQ(convertFromHTML("no reference & here"), "no reference & here");
    EXPECT_EQ(convertFromHTML("plain"), "plain");
}

// getValue decodes named, decimal and hexadecimal references (&#x41; is "A"), and a ">" inside a
// quoted attribute does not end the start tag. It returns the text before the first child element,
// and empty when the input does not begin with an element.
TEST(GetValue, TextOfTheSerialisedElement) {
    EXPECT_EQ(getValue("<name>Bull Spread</name>"), "Bull Spread");
    EXPECT_EQ(getValue("<name></name>"), "");
    EXPECT_EQ(getValue("<name/>"), "");
    EXPECT_EQ(getValue("<d>A &amp; B &lt;C&gt; &#233;&#x41;</d>"), "A & B <C> \xC3\xA9"
                                                                   "A");
    EXPECT_EQ(getValue("<a x=\"1>2\">t</a>"), "t");
    EXPECT_EQ(getValue("<s>first<child/>second</s>"), "first");
    EXPECT_EQ(getValue("&unknown; text"), "");
    // Unknown names, bad hexadecimal digits and bare ampersands are left untouched rather than
    // removed.
    EXPECT_EQ(decodeReferences("&bogus; &#xZZ; & alone"), "&bogus; &#xZZ; & alone");
}

// The declaration is removed with its line ending, even when it contains braces or is written in
// lower case. A DOCTYPE that appears after the root element has started, or the word inside
// element text, is kept.
TEST(DocumentTypeLine, DroppedOnlyFromTheProlog) {
    const QByteArray braces =
        "<?xml version='1.0'?>\n<!DOCTYPE x SYSTEM {'http://h/x.dtd'}>\n<x>DOCTYPE</x>\n";
    EXPECT_EQ(xmlfile::withoutDocumentType(braces), QByteArray("<?xml version='1.0'?>\n<x>DOCTYPE</x>\n"));
    const QByteArray later = "<?xml version='1.0'?>\n<x>\n<!DOCTYPE inside text>\n</x>\n";
    EXPECT_EQ(xmlfile::withoutDocumentType(later), later);
    const QByteArray lowerCase = "<!doctype x>\n<x/>";
    EXPECT_EQ(xmlfile::withoutDocumentType(lowerCase), QByteArray("<x/>"));
}

TEST(PrefsFolder, OptionsVexaFolderInTheUsersDataFolder) {
    const QString folder = getPrefsFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Options Vexa Folder"))) << folder.toStdString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The standard data location can be empty on some platforms; in that case only the folder name
    // is checked.
    if (!data.isEmpty()) {
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(data).absolutePath());
    }
}

class DeliveredFolderSearch : public StorageTest {};

// Search order as the steps show: first the program folder itself, then share/optionsvexa one
// level above it, then share/optionsvexa two levels above; the result is empty when none of them
// has a delivered file. Writing strategies.xml into bin makes bin win over share, which proves bin
// is checked first. Any single delivered file is enough to make a folder count.
TEST_F(DeliveredFolderSearch, BesideTheProgramOrInShareAbove) {
    const QString bin = path("prefix/bin");
    QDir().mkpath(bin);
    EXPECT_EQ(deliveredDataFolder(bin), QString());
    write(path("prefix/share/optionsvexa/AssetList.xml"), QByteArray("<assetlist/>"));
    EXPECT_EQ(deliveredDataFolder(bin), QDir(path("prefix/share/optionsvexa")).absolutePath());
    write(path("prefix/bin/strategies.xml"), QByteArray("<strategies/>"));
    EXPECT_EQ(deliveredDataFolder(bin), QDir(bin).absolutePath());
    // The build tree: programs two folders below <build>/share/optionsvexa.
    write(path("build/share/optionsvexa/ExpCalendar.xml"), QByteArray("<expcalendar/>"));
    QDir().mkpath(path("build/src/cli"));
    EXPECT_EQ(deliveredDataFolder(path("build/src/cli")),
              QDir(path("build/share/optionsvexa")).absolutePath());
}
