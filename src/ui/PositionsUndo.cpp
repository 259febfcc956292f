#include "ui/PositionsUndo.h"

namespace vexa {

PositionsChange::PositionsChange(Document& doc, const QString& name, Document::PositionsState before)
    : QUndoCommand(name), doc_(doc), before_(std::move(before)), after_(doc.positionsState()) {}

void PositionsChange::undo() {
    doc_.restorePositions(before_);
}

void PositionsChange::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    doc_.restorePositions(after_);
}

PositionsHistory::PositionsHistory(Document& doc, QObject* parent) : QUndoStack(parent), doc_(doc) {
    doc_.recordChangesWith([this](const std::string& name, const Document::PositionsState& before) {
        pushing_ = true;
        push(new PositionsChange(doc_, QString::fromStdString(name), before));
        // A portfolio read whole into an empty window is what its file holds.
        if (!doc_.isModified()) setClean();
        pushing_ = false;
    });
    connect(this, &QUndoStack::indexChanged, this, [this] {
        if (!pushing_) doc_.markModified(!isClean());
    });
    // Saved: this state is the file's.
    doc_.observe([this, alive = std::weak_ptr<bool>(alive_)](DocumentChange what) {
        if (!alive.expired() && what == DocumentChange::Saved && !doc_.isModified()) setClean();
    });
}

PositionsHistory::~PositionsHistory() {
    // Emptying the stack on the way out tells nobody, and the document records no more.
    blockSignals(true);
    doc_.recordChangesWith({});
}

} // namespace vexa
