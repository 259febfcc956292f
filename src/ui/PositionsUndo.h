#pragma once

#include "portfolio/Document.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <memory>

namespace vexa {

// One change of a document's positions on its history: the positions before and after it.
// The change itself was made by the document's intent; the first redo, as the command is
// pushed, does nothing.
class PositionsChange : public QUndoCommand {
public:
    PositionsChange(Document& doc, const QString& name, Document::PositionsState before);

    void undo() override;
    void redo() override;

private:
    Document& doc_;
    Document::PositionsState before_, after_;
    bool done_ = true;
};

// The history of a document's positions: every change the document records is pushed;
// undo and redo put the positions back and say whether they now differ from the file's.
// Save marks the clean state.
class PositionsHistory : public QUndoStack {
    Q_OBJECT

public:
    // Lives no longer than `doc`: its owner deletes it while the document is still there.
    PositionsHistory(Document& doc, QObject* parent = nullptr);
    ~PositionsHistory() override;

private:
    Document& doc_;
    bool pushing_ = false;
    // The document's observer outlives this history: it acts only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vexa
