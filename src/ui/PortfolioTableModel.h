#pragma once

#include "portfolio/Portfolio.h"
#include "pricing/Sensitivities.h"

#include <QAbstractTableModel>
#include <QColor>
#include <optional>
#include <vector>

namespace vexa {

// The portfolio table: the portfolio's value and its profit or loss, then the positions
// grouped by underlying, stock positions before option positions, in portfolio order.
// Each position's `index` holds the row that shows it.
class PortfolioTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Summary, ColumnCount };
    enum class RowKind { Value, Earnings, Group, Position, Sensitivities };
    // The figure behind the value and profit rows (US$ for the whole portfolio).
    static constexpr int RawValueRole = Qt::UserRole + 1;
    // The row's RowKind as an int.
    static constexpr int RowKindRole = Qt::UserRole + 2;

    // Colours of the totals and of the markers of positions (RGB).
    static QColor lossColor() { return {217, 0, 0}; }
    static QColor profitColor() { return {0, 169, 0}; }
    static QColor unfavourableColor() { return {255, 133, 35}; }
    // The mark after a held option no one quotes now (it is still valued at its quotes of 0).
    static constexpr const char* kUnquotedSuffix = " (no quote)";
    static constexpr const char* kUnquotedTip =
        "No one quotes this option now: its value counts a bid and an ask of 0.";

    explicit PortfolioTableModel(QObject* parent = nullptr);

    // Rebuilds the rows from `portfolio`, grouped by its `tickers` (see
    // Portfolio::summarize). With `totals`, a last row gives the sensitivities of all the
    // positions.
    void rebuild(const Portfolio& portfolio, const std::optional<Sensitivities>& totals = std::nullopt);
    // No rows at all.
    void clear();
    // The heading: the file name, or "Untitled".
    void setTitle(const QString& title);

    RowKind rowKind(int row) const;
    // The position shown in `row`; null for the totals and group rows.
    AssetPtr positionAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The marker colour of a position: green when the quote favours it, orange otherwise;
    // red for an expired option.
    static QColor markerColor(const Asset& position);

private:
    struct Row {
        RowKind kind;
        QString text;
        double figure = 0;
        AssetPtr position;
    };
    std::vector<Row> rows_;
    QString title_ = QStringLiteral("Untitled");
};

} // namespace vexa
