#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QMenu;

namespace vexa {

// A menu item array: items that share one command identifier (their object name) and are
// told apart by index, such as the window list and the font list. Items are appended at
// the end of a menu and are checkable; the handler receives the chosen item's index.
class ItemArray : public QObject {
    Q_OBJECT

public:
    ItemArray(const QString& name, QMenu* menu);

    int count() const { return static_cast<int>(items_.size()); }
    QAction* at(int index) const { return items_.at(static_cast<std::size_t>(index)); }

    QAction* append(const QString& caption);
    void removeAt(int index);
    // Captions are shown as they stand ('&' marks no shortcut).
    QString caption(int index) const;
    void setCaption(int index, const QString& caption);
    // Unchecks every item and checks item `index`.
    void checkOnly(int index);
    // Index of the first checked item, −1 when none is.
    int checkedIndex() const;

Q_SIGNALS:
    void chosen(int index);

private:
    QString name_;
    QMenu* menu_;
    std::vector<QAction*> items_;
};

} // namespace vexa
