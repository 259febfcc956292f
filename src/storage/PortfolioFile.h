#pragma once

#include "model/DateTime.h"
#include "model/Messages.h"
#include "model/Result.h"
#include "portfolio/Portfolio.h"
#include "storage/DataParser.h"

#include <QString>
#include <string>
#include <vector>

// Portfolio files: the stock and option positions of a document window with every quote
// and trade figure the valuation needs.
namespace vexa::FileHandling {

// The lines of a portfolio file. An option is written expired="YES" unless its
// expiration lies after `now`. A date the position lacks is written without attributes.
std::vector<std::string> writeXMLPortfolio(const Portfolio& portfolio, const DateTime& now);
// Whether the file starts like a portfolio file (a "portfolio" root element near its start).
bool looksLikePortfolio(const QString& path);

// Writes the portfolio to `path` atomically: a failed save leaves the old file as it was.
Status savePortfolio(const QString& path, const Portfolio& portfolio, const DateTime& now);

// Where "Save Portfolio" writes without asking: the file the portfolio was read from (or
// last saved to), or an empty text when the user must be asked.
QString portfolioSaveTarget(const Portfolio& portfolio);
// The name a portfolio is shown under: its file's name without ".xml", or "Untitled".
std::string portfolioTitle(const Portfolio& portfolio);

// "Open Portfolio": reads `path` through a DataParser into the targets. A portfolio file
// appends its positions to targets.portfolio (which is not emptied first) and, when read
// to its end, sets the portfolio's `filename` to `path`; preferences, calendar and
// asset-list files opened this way are applied to their targets. A file that is not XML,
// not of a kind this reader knows, or not well-formed fails with the message to show;
// records completed before the error stay in the targets, so a caller that wants all or
// nothing reads into a portfolio of its own. Positions with a figure or word that cannot
// be right are left out, and a warning says how many and why ("In the file “…”, 2
// positions skipped: position 3 (the strike “-5” is negative), …"); a file none of whose
// positions can be used fails. A file with positions left out does not become the
// portfolio's file (kSkippedKeptInFile).
Status openPortfolio(const QString& path, const DataParser::Targets& targets);

} // namespace vexa::FileHandling
