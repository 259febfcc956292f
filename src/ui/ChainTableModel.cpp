/*
 * Presents an option chain as a flat table, with one row per entry of the chain's loadedOptions
 * and one column per value of the column enum. setChain swaps the chain and its display form in a
 * single model reset, and form_ decides whether the strike and expiration columns show absolute or
 * relative values. data answers display text through cellText, and tooltips through forwardText
 * and the unquoted and crossed marks. It answers RawValueRole with the unformatted numbers or
 * dates. Rows can be dragged out as plain text listing their tickers.
 */
#include "ui/ChainTableModel.h"

#include "model/Format.h"
#include "model/Months.h"
#include "model/Text.h"

#include <QColor>
#include <QDateTime>
#include <QMimeData>
#include <cmath>
#include <set>

namespace vexa {
namespace {

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

QString numberText(double value, const char* mask) {
    return fromStd(formatNumber(value, mask));
}

} // namespace

ChainTableModel::ChainTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both the chain and the form change inside one reset, so views drop every cached index and row
// count before either is seen in its new state.
void ChainTableModel::setChain(ConstChainPtr chain, Form form) {
    beginResetModel();
    chain_ = std::move(chain);
    form_ = form;
    endResetModel();
}

// Null when there is no chain or the row is outside loadedOptions. An entry in range may itself be
// null, which callers check.
OptionPtr ChainTableModel::optionAt(int row) const {
    if (!chain_ || row < 0 || static_cast<std::size_t>(row) >= chain_->loadedOptions.size()) return nullptr;
    return chain_->loadedOptions[static_cast<std::size_t>(row)];
}

// A valid parent has no children, so the table has only one level.
int ChainTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !chain_) return 0;
    return static_cast<int>(chain_->loadedOptions.size());
}

int ChainTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ChainTableModel::cellText(const Option& o, int column) const {
    const bool relative = form_ == Relative;
    switch (column) {
    case Ticker:
        return fromStd(text::withoutControls(o.Ticker));
    case Type:
        return fromStd(o.type);
    case Strike:
        return relative ? numberText(o.relativeStrike, "#.00;-#.00;#.00") : numberText(o.strike, "#.00");
    case Expiration:
        if (relative) return numberText(o.relativeExpiration, "# \\ \\d\\a\\y\\s");
        // A null expiration shows as a blank, in the absolute form only.
        if (o.expiration.isNull()) return {};
        // "18 Nov 2016" where weeklies share the month with the monthly, "11 2016" otherwise.
        if (o.namesDay)
            return QString::number(o.expiration.day()) + QLatin1Char(' ') +
                   fromStd(Globals::monthText(o.expiration.month(), "Short")) + QLatin1Char(' ') +
                   QString::number(o.expiration.year());
        // The "00" mask pads the month, so March 2017 reads "03 2017".
        return numberText(o.expiration.month(), "00") + QLatin1Char(' ') +
               QString::number(o.expiration.year());
    case Bid:
        // An unquoted option shows only the mark. This test comes before the crossed one, so an
        // option that is both unquoted and crossed gets no crossed mark.
        if (o.unquoted()) return QString::fromUtf8(kUnquotedMark);
        return o.crossed ? numberText(o.bid, "#.00") + QString::fromUtf8(kCrossedMark)
                         : numberText(o.bid, "#.00");
    case Ask:
        if (o.unquoted()) return QString::fromUtf8(kUnquotedMark);
        return o.crossed ? numberText(o.ask, "#.00") + QString::fromUtf8(kCrossedMark)
                         : numberText(o.ask, "#.00");
    case Intrinsic:
        return numberText(o.intrinsic, "#.00");
    case TimePremium:
        return numberText(o.timePremium, "#.00");
    case ImpliedVolatility:
        // 0 means none was found: a blank, not ".00", which would read as no volatility.
        return o.implied > 0 ? numberText(o.implied, "#.00") : QString();
    case Volume:
        // A negative volume shows as a blank.
        return o.volume < 0 ? QString() : numberText(o.volume, "#");
    case OpenInterest:
        return numberText(o.oi, "#");
    case Delta:
        return numberText(o.delta, "0.000;-0.000");
    case Gamma:
        return numberText(o.gamma, "0.0000;-0.0000");
    case Theta:
        return numberText(o.theta, "0.000;-0.000");
    case Vega:
        return numberText(o.vega, "0.000;-0.000");
    case Rho:
        return numberText(o.rho, "0.000;-0.000");
    case QuotedVolatility:
        // A NaN or infinite quoted volatility shows as a blank rather than a number.
        return std::isfinite(o.quotedImplied) ? numberText(o.quotedImplied, "#.00") : QString();
    default:
        return {};
    }
}

// Only an option whose marketModel is set gets text, taken from the first forward of the chain
// with the same expiration. With no such forward the result is empty, and data falls through to
// the other tooltips.
QString ChainTableModel::forwardText(const Option& o) const {
    if (!chain_ || !o.marketModel()) return {};
    for (const Chain::Forward& f : chain_->forwards) {
        if (f.expiration != o.expiration) continue;
        const auto percent = [](double v) { return QString::fromStdString(formatNumber(v, "0.00%")); };
        QString text = QString::fromStdString(formatNumber(f.forward, "#,##0.00"));
        // The fifth value goes through a separate arg because the multi-argument overload takes
        // only strings, and pairs is a count. The fourth value is rate minus carry, so a rate of
        // 0.05 and a carry of 0.03 show 0.02 in percent form.
        text = (f.fitted
                    ? QStringLiteral("Forward %1, rate %2, carry %3 (dividend yield or basis %4), fitted to "
                                     "%5 strikes quoted on both sides")
                          .arg(text, percent(f.rate), percent(f.carry), percent(f.rate - f.carry))
                          .arg(f.pairs)
                    : QStringLiteral("Forward %1 at the preferences' rate %2: too few strikes quoted on both "
                                     "sides to fit")
                          .arg(text, percent(f.rate)));
        // The exercise style is appended to both the fitted and the unfitted text.
        return text +
               (f.european ? QStringLiteral("; European exercise") : QStringLiteral("; American exercise"));
    }
    return {};
}

// Scans every row through cellText, so the result follows the current form. Length is counted in
// UTF-16 units, and among equal lengths the first row's text is kept. The result is empty without
// a chain.
QString ChainTableModel::longestText(int column) const {
    QString longest;
    if (!chain_) return longest;
    for (const OptionPtr& o : chain_->loadedOptions) {
        if (!o) continue;
        QString text = cellText(*o, column);
        if (text.size() > longest.size()) longest = std::move(text);
    }
    return longest;
}

QVariant ChainTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= ColumnCount) return {};
    const OptionPtr option = optionAt(index.row());
    // Alignment is answered before the option lookup, so it holds even for rows that have no
    // option.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Ticker:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Type:
        case Expiration:
            return QVariant::fromValue(Qt::AlignCenter);
        default:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (!option) return {};
    const Option& o = *option;
    if (role == Qt::DisplayRole) return cellText(o, index.column());
    // What the expiration's quotes say of the market, over its expiration and volatility.
    if (role == Qt::ToolTipRole && (index.column() == Expiration || index.column() == ImpliedVolatility)) {
        // Only a non-empty forward text is returned here; otherwise the unquoted and crossed
        // tooltips below still apply to these columns.
        if (const QString terms = forwardText(o); !terms.isEmpty()) return terms;
    }
    // The unquoted case is checked first, so its grey colour and tip take precedence over the
    // crossed red.
    if (o.unquoted() && (role == Qt::ToolTipRole || role == Qt::ForegroundRole)) {
        if (role == Qt::ToolTipRole) return QString::fromUtf8(kUnquotedTip);
        return QColor(128, 128, 128);
    }
    if (o.crossed && (role == Qt::ToolTipRole || role == Qt::ForegroundRole)) {
        if (role == Qt::ToolTipRole) return QString::fromUtf8(kCrossedTip);
        return QColor(176, 0, 0);
    }
    // Every role other than the ones above and RawValueRole, such as edit or decoration, gets an
    // empty value.
    if (role != RawValueRole) return {};
    const bool relative = form_ == Relative;
    switch (index.column()) {
    case Ticker:
        return fromStd(text::withoutControls(o.Ticker));
    case Type:
        return fromStd(o.type);
    case Strike:
        return relative ? o.relativeStrike : o.strike;
    case Expiration:
        if (relative) return o.relativeExpiration;
        if (o.expiration.isNull()) return {};
        // The expiration is rebuilt as a QDateTime from its parts, keeping the time down to the
        // second.
        return QDateTime(QDate(o.expiration.year(), o.expiration.month(), o.expiration.day()),
                         QTime(o.expiration.hour(), o.expiration.minute(), o.expiration.second()));
    case Bid:
        return o.bid;
    case Ask:
        return o.ask;
    case Intrinsic:
        return o.intrinsic;
    case TimePremium:
        return o.timePremium;
    case ImpliedVolatility:
        // The raw value stays 0 where no volatility was found, unlike the blank the display shows.
        // Volume likewise keeps its negative value.
        return o.implied;
    case Volume:
        return o.volume;
    case OpenInterest:
        return o.oi;
    case Delta:
        return o.delta;
    case Gamma:
        return o.gamma;
    case Theta:
        return o.theta;
    case Vega:
        return o.vega;
    case Rho:
        return o.rho;
    case QuotedVolatility:
        return std::isfinite(o.quotedImplied) ? QVariant(o.quotedImplied) : QVariant();
    default:
        return {};
    }
}

QVariant ChainTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // The headings are indexed by column number, so their order must follow the column enum. The
    // array has ColumnCount entries.
    static const char* const headings[ColumnCount] = {
        "Ticker",          "Type",         "Strike Price", "Expiration", "Bid",           "Ask",
        "Intrinsic Value", "Time Premium", "I Vol.",       "Volume",     "Open Interest", "Delta",
        "Gamma",           "Theta",        "Vega",         "Rho",        "Exch. I Vol."};
    return QString::fromLatin1(headings[section]);
}

Qt::ItemFlags ChainTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is selectable and draggable but not editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ChainTableModel::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* ChainTableModel::mimeData(const QModelIndexList& indexes) const {
    // The set merges cells of one row selected in several columns and orders rows ascending. Each
    // ticker therefore appears once, top row first.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid()) rows.insert(index.row());
    QString text;
    for (const int row : rows) {
        const OptionPtr option = optionAt(row);
        if (!option) continue;
        // This uses the raw ticker, unlike the Ticker column, which strips control characters.
        // Every ticker, the last one included, is followed by kDragSeparator.
        text += fromStd(option->Ticker) + QLatin1String(kDragSeparator);
    }
    // Returned without a parent, since under Qt's drag protocol the caller takes ownership.
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// Dragging only copies, so the model's rows are never removed.
Qt::DropActions ChainTableModel::supportedDragActions() const {
    return Qt::CopyAction;
}

} // namespace vexa
