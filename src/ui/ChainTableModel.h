#pragma once

#include "model/Records.h"

#include <QAbstractTableModel>

namespace vexa {

// The options chain table: row i shows option i of the chain's loadedOptions, in one of
// two forms. The absolute form gives strikes and expiration months; the relative form
// the distance of the strike from the underlying's quote and the days to expiration.
// Rows drag out as their option codes, each followed by kDragSeparator. An option no one
// quotes shows kUnquotedMark for its bid and ask, and an option without an implied
// volatility (none found, or expiring within the week) shows none.
class ChainTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Ticker,
        Type,
        Strike,
        Expiration,
        Bid,
        Ask,
        Intrinsic,
        TimePremium,
        ImpliedVolatility,
        Volume,
        OpenInterest,
        // Optional columns, shown on the user's choice.
        Delta,
        Gamma,
        Theta,
        Vega,
        Rho,
        QuotedVolatility, // the exchange's own implied volatility, where the source gives it
        ColumnCount
    };
    // The columns always shown (and copied, and sized by the preferences' widths).
    static constexpr int kBaseColumns = Delta;
    enum Form { Absolute = 0, Relative = 1 };
    // The figure behind a cell: a double (dates as the expiration's QDateTime), or the
    // text itself for the code and type columns.
    static constexpr int RawValueRole = Qt::UserRole + 1;
    static constexpr const char* kDragSeparator = "____";
    static constexpr const char* kUnquotedMark = "\u2014"; // an em dash
    static constexpr const char* kUnquotedTip = "No one quotes this option: it has neither a bid nor an ask.";
    // A crossed quote (its bid above its ask) shows its figures with this mark after them.
    static constexpr const char* kCrossedMark = " \u21C5"; // up and down arrows
    static constexpr const char* kCrossedTip =
        "This option's quote is crossed: its bid is above its ask. It is shown as quoted and left "
        "out of the strategy search.";
    // The longest text of `column` over the chain's rows, as the Ticker and Expiration
    // columns must show it whole.
    QString longestText(int column) const;

    explicit ChainTableModel(QObject* parent = nullptr);

    void setChain(ConstChainPtr chain, Form form);
    const ConstChainPtr& chain() const { return chain_; }
    Form form() const { return form_; }
    // Option `row` of the chain; null for an empty slot or a row out of range.
    OptionPtr optionAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The text of one cell as the table shows it.
    QString cellText(const Option& option, int column) const;

private:
    // The terms the market priced the option's expiration on, for its tooltip; empty when the
    // chain was priced at the preferences' rate alone.
    QString forwardText(const Option& option) const;

    ConstChainPtr chain_;
    Form form_ = Absolute;
};

} // namespace vexa
