#pragma once

#include "model/Clock.h"
#include "model/FieldCheck.h"
#include "model/Records.h"
#include "portfolio/Portfolio.h"
#include "storage/PrefsFile.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa {

// Reads an XML document as a stream of events and flattens each record-like element into
// a dictionary of texts: an element's text under its name, an attribute under the element's
// name, "_" and the attribute's name ("underlying_market", "currentdate_day"). Keys ignore
// letter case. The document's root decides what the records become: positions of a
// portfolio, preferences, expiration dates or kinds of underlying.
class DataParser {
public:
    // Where the records go. A record whose target is missing is dropped.
    struct Targets {
        Portfolio* portfolio = nullptr;
        Preference* prefs = nullptr;
        MenuMarks* marks = nullptr;
        std::vector<UnderlyingKindPtr>* kinds = nullptr;
        std::vector<ExpirationDatePtr>* expirations = nullptr;
        QString settingsFolder;       // where an empty data path creates "Additional Data"
        const Clock* clock = nullptr; // the moment given to option dates the file lacks
    };

    // Keys are stored in lower case; look them up with lower-case names.
    class Dictionary {
    public:
        void set(std::string_view key, std::string value);
        void append(std::string_view key, std::string_view more);
        bool has(std::string_view key) const;
        // The text under `key`; empty when missing.
        std::string get(std::string_view key) const;
        // The leading number of the text (text::val): "12.9 shares" is 12.9, "nan" is 0.
        double number(std::string_view key) const;
        std::int32_t whole(std::string_view key) const;
        // The number the whole text is, blanks around it allowed; 0 for anything else.
        double figure(std::string_view key) const;
        std::int32_t wholeFigure(std::string_view key) const;
        void clear() { entries_.clear(); }

    private:
        std::map<std::string, std::string, std::less<>> entries_;
    };

    explicit DataParser(Targets targets);

    // Parses `text` (more may follow unless `final`). True when everything given so far
    // was read without error; after an error the parse stops and errorMessage() says why
    // (once), records completed before it staying where they went.
    bool Parse(const QByteArray& text, bool final);
    // The same for text already decoded: the encoding its declaration names is not used.
    bool ParseText(const QString& text, bool final);
    const std::string& errorMessage() const { return errorMessage_; }
    // The name of the document's root element ("portfolio", "assetlist", …).
    const std::string& root() const { return treeItem; }

    // Positions of a portfolio file that were left out for a fault (positionProblem), by
    // their number among the file's positions (stocks and options, from 1).
    const fields::Skipped& skippedPositions() const { return skipped_; }
    std::int64_t positionsSeen() const { return positionNumber_; }

    // What makes a position record unusable, in words ("the strike “-5” is negative"):
    // a figure that is not a number or is out of its range (no price, strike, multiple,
    // quantity or count below 0; counts and quantities within 32 bits), a date out of
    // range (years 1900 to 2200), an operation other than Buy or Sell, an option type other
    // than Call or Put. Empty when the record is sound; an empty or missing field is sound.
    static std::string positionProblem(const Dictionary& element, bool option);

    // Record constructors on a flattened dictionary. A position's figures are taken with
    // `figure` (what positionProblem passed).
    static AssetPtr makeAsset(const Dictionary& element);
    static OptionPtr makeOption(const Dictionary& element, const DateTime& now);
    static void makePrefs(const Dictionary& element, const PrefsTarget& target);
    static void makeKind(const Dictionary& element, std::vector<UnderlyingKindPtr>& kinds);
    static void makeDate(const Dictionary& element, std::vector<ExpirationDatePtr>& expirations);

    // The roots whose records this reader builds.
    static bool knowsRoot(std::string_view root);

private:
    bool readEvents(bool final);
    void StartDocument();
    void StartTag(const QString& name, const QXmlStreamAttributes& attributes);
    void CharacterData(const QString& text);
    void EndTag(const QString& name);
    void Error(const QString& message);

    Targets targets_;
    QXmlStreamReader reader_;
    std::string errorMessage_;
    bool failed_ = false;

    Dictionary element;
    std::string currentTag; // lower case
    bool addCData = false;
    bool textStarted = false; // the current element's text has begun (later pieces append)
    std::string treeItem;     // lower case
    std::int32_t tagcounter = 0;
    std::int64_t positionNumber_ = 0;
    fields::Skipped skipped_;
};

} // namespace vexa
