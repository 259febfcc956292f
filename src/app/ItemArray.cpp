/*
 * Manages menu items that share one object name and are told apart by their position in `items_`.
 * Each appended action is owned by the menu, checkable, and reports its current index through
 * `chosen`. Captions are stored with '&' doubled, so Qt shows a literal ampersand and makes no
 * shortcut from it.
 */
#include "app/ItemArray.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace vexa {

ItemArray::ItemArray(const QString& name, QMenu* menu) : name_(name), menu_(menu) {}

QAction* ItemArray::append(const QString& caption) {
    auto* action = new QAction(menu_);
    action->setObjectName(name_);
    action->setCheckable(true);
    menu_->addAction(action);
    items_.push_back(action);
    // The action is pushed before its caption is set, so `count() - 1` is its index and `at()`
    // finds it.
    setCaption(count() - 1, caption);
    // The index is looked up when the item is chosen: removals shift the items after it.
    connect(action, &QAction::triggered, this, [this, action] {
        // A removed action no longer triggers, but the search still guards against an action
        // missing from `items_`.
        const auto it = std::find(items_.begin(), items_.end(), action);
        if (it != items_.end()) Q_EMIT chosen(static_cast<int>(it - items_.begin()));
    });
    return action;
}

void ItemArray::removeAt(int index) {
    QAction* action = at(index);
    // The action leaves `items_` before it is deleted, so no stale pointer is left for the
    // triggered lookup; `at()` uses vector::at, so a bad index throws std::out_of_range first.
    items_.erase(items_.begin() + index);
    menu_->removeAction(action);
    delete action;
}

QString ItemArray::caption(int index) const {
    QString text = at(index)->text();
    // Undoes setCaption's doubling: a stored "R&&D" comes back as "R&D".
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

void ItemArray::setCaption(int index, const QString& caption) {
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    at(index)->setText(text);
}

void ItemArray::checkOnly(int index) {
    for (int i = 0; i < count(); ++i)
        at(i)->setChecked(i == index);
}

int ItemArray::checkedIndex() const {
    for (int i = 0; i < count(); ++i)
        if (at(i)->isChecked()) return i;
    return -1;
}

} // namespace vexa
