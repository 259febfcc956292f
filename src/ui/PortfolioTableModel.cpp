#include "ui/PortfolioTableModel.h"

#include "charts/ProfitLossChart.h"
#include "model/Format.h"
#include "model/Text.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <unordered_map>

namespace vexa {
namespace {

bool unquotedOption(const Asset& position) {
    return position.isOption() && static_cast<const Option&>(position).unquoted();
}

} // namespace
namespace {

constexpr const char* kTotalMask = "\\U\\S\\$\\ #.00;(#.00)";
constexpr int kMarkerDiameter = 9;

// A circle of 9 pixels: filled for a saved position, drawn with a pen of 2 otherwise.
QPixmap marker(const QColor& color, bool filled) {
    QPixmap pixmap(kMarkerDiameter + 2, kMarkerDiameter + 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, kMarkerDiameter, kMarkerDiameter);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
    } else {
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return pixmap;
}

} // namespace

PortfolioTableModel::PortfolioTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QColor PortfolioTableModel::markerColor(const Asset& a) {
    if (a.isOption()) {
        const auto& o = static_cast<const Option&>(a);
        if (o.expired) return lossColor();
        return o.inTheMoney ? profitColor() : unfavourableColor();
    }
    const bool favourable = isBuy(a) ? a.bid > a.op_ask : a.op_bid > a.ask;
    return favourable ? profitColor() : unfavourableColor();
}

void PortfolioTableModel::rebuild(const Portfolio& portfolio, const std::optional<Sensitivities>& totals) {
    // The underlyings as the portfolio groups them, each with its stock positions and then
    // its options.
    std::unordered_map<std::string, std::size_t> groupOf;
    std::vector<std::vector<AssetPtr>> groups(portfolio.tickers.size());
    for (std::size_t g = 0; g < portfolio.tickers.size(); ++g)
        groupOf.try_emplace(text::toLower(portfolio.tickers[g]), g);
    auto addToGroup = [&](const AssetPtr& position) {
        const auto it = groupOf.find(text::toLower(position->asset));
        if (it != groupOf.end()) groups[it->second].push_back(position);
    };
    for (const AssetPtr& a : portfolio.assets)
        addToGroup(a);
    for (const OptionPtr& o : portfolio.options)
        addToGroup(o);

    beginResetModel();
    rows_.clear();
    rows_.push_back(
        {RowKind::Value,
         QStringLiteral("Value = ") + QString::fromStdString(formatNumber(portfolio.marketValue, kTotalMask)),
         portfolio.marketValue, nullptr});
    rows_.push_back({RowKind::Earnings,
                     QStringLiteral("Profit/Loss = ") +
                         QString::fromStdString(formatNumber(portfolio.earnings, kTotalMask)),
                     portfolio.earnings, nullptr});
    auto addPosition = [&](const AssetPtr& position) {
        QString text = QString::fromStdString(position->summary);
        // Valued as ever, but the reader is told no one quotes it now.
        if (unquotedOption(*position)) text += QLatin1String(kUnquotedSuffix);
        rows_.push_back({RowKind::Position, text, 0, position});
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        rows_.push_back({RowKind::Group, QString::fromStdString(text::withoutControls(portfolio.tickers[g])),
                         0, nullptr});
        for (const AssetPtr& position : groups[g])
            addPosition(position);
    }
    if (totals && (!portfolio.assets.empty() || !portfolio.options.empty()))
        rows_.push_back({RowKind::Sensitivities, Drafting::sensitivitiesText(*totals), 0, nullptr});
    endResetModel();
}

void PortfolioTableModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void PortfolioTableModel::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

PortfolioTableModel::RowKind PortfolioTableModel::rowKind(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).kind;
}

AssetPtr PortfolioTableModel::positionAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return rows_[static_cast<std::size_t>(row)].position;
}

int PortfolioTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PortfolioTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PortfolioTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != Summary || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case RowKindRole:
        return static_cast<int>(row.kind);
    case RawValueRole:
        if (row.kind == RowKind::Value || row.kind == RowKind::Earnings) return row.figure;
        return {};
    case Qt::ForegroundRole:
        if (row.kind != RowKind::Value && row.kind != RowKind::Earnings) return {};
        if (row.figure < 0) return lossColor();
        if (row.figure > 0) return profitColor();
        return {};
    case Qt::FontRole:
        if (row.kind == RowKind::Group) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::DecorationRole:
        if (row.kind == RowKind::Group) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        if (row.kind == RowKind::Position) return marker(markerColor(*row.position), row.position->saved);
        return {};
    case Qt::ToolTipRole:
        if (row.position) {
            QString tip = QString::fromStdString(row.position->description);
            if (unquotedOption(*row.position)) tip += QLatin1Char('\n') + QString::fromUtf8(kUnquotedTip);
            return tip;
        }
        if (row.kind == RowKind::Sensitivities)
            return QString(
                QStringLiteral("Sensitivities of all the positions in US$: delta per dollar of the stock, "
                               "gamma, theta per day, vega per volatility point, rho per rate point.\n") +
                row.text);
        return {};
    default:
        return {};
    }
}

QVariant PortfolioTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section != Summary) return {};
    if (role == Qt::DisplayRole) return title_;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags PortfolioTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vexa
