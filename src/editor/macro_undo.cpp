#include "editor/macro_undo.h"

#include <QTextDocument>
#include <algorithm>

namespace sorvik::editor {

namespace {
bool changed(const MacroUndo::Change& c) { return c.before != c.after; }
}  // namespace

void MacroUndo::record(std::vector<Change> changes) {
    if (std::none_of(changes.begin(), changes.end(), changed)) return;
    keys_.resize(applied_);
    keys_.push_back(std::move(changes));
    applied_ = keys_.size();
}

bool MacroUndo::can_undo() const {
    if (applied_ == 0) return false;
    for (const Change& c : keys_[applied_ - 1])
        if (c.document->toPlainText() != c.after || c.document->availableUndoSteps() != c.undo_steps_after) return false;
    return true;
}

bool MacroUndo::can_redo() const {
    if (applied_ >= keys_.size()) return false;
    for (const Change& c : keys_[applied_]) {
        if (c.document->toPlainText() != c.before || c.document->availableUndoSteps() != c.undo_steps_before) return false;
        if (changed(c) && !c.document->isRedoAvailable()) return false;
    }
    return true;
}

bool MacroUndo::undo() {
    if (!can_undo()) return false;
    --applied_;
    for (const Change& c : keys_[applied_])
        if (changed(c)) c.undo();
    return true;
}

bool MacroUndo::redo() {
    if (!can_redo()) return false;
    for (const Change& c : keys_[applied_])
        if (changed(c)) c.redo();
    ++applied_;
    return true;
}

void MacroUndo::clear() {
    keys_.clear();
    applied_ = 0;
}

bool MacroUndo::touches(const QTextDocument* document, bool redo) const {
    if (redo ? applied_ >= keys_.size() : applied_ == 0) return false;
    const std::vector<Change>& key = keys_[redo ? applied_ : applied_ - 1];
    return std::any_of(key.begin(), key.end(), [document](const Change& c) { return c.document == document && changed(c); });
}

}  // namespace sorvik::editor
