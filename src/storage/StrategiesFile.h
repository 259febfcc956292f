#pragma once

#include "model/Result.h"
#include "portfolio/Strategy.h"

#include <QString>
#include <string>
#include <vector>

class QDomElement;

// The library of strategy templates, "strategies.xml".
namespace vexa::FileHandling {

// Appends the templates of a strategies file to `stratTypes` (not emptied first). A
// missing file is not an error. A file that cannot be read or parsed, or is not a
// strategies file, appends nothing and gives ok == false with the message. A template
// with a leg that is neither a purchase nor a sale is left out, and the message says so
// (ok stays true).
Status readStrategies(const QString& file, std::vector<StrategyPtr>& stratTypes);

// A template from one `strategy` element, with its legs as records (`ops`) and as texts
// (`pre_ops`). Null when a leg's `type` is neither "Purchase" nor "Sale".
StrategyPtr nodeToStrategy(const QDomElement& element);

// The text of one leg as the search reads it: "Buy,"/"Sell,", kind, in-the-money flag,
// relative strike, relative amount, relative date, separated by commas.
std::string legText(const Option_op& leg);

// The lines of "strategies.xml" for the library, in library order.
std::vector<std::string> strategiesLines(const std::vector<StrategyPtr>& stratTypes);
Status writeXMLStrategies(const QString& path, const std::vector<StrategyPtr>& stratTypes);

} // namespace vexa::FileHandling
