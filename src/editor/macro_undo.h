// One undo step across the boxes a marking key changed. Each box keeps its own undo history, so
// a key that rewrote the question, the answer and the explanation would otherwise be taken back
// one box at a time, leaving a question whose answer key no longer matches. This keeps, key by
// key, which boxes changed and their texts before and after; an undo right after the key (the
// boxes still as the key left them) takes the key back in every box, and a redo right after
// that puts it back. Anything typed in between makes the boxes' own undo act first.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QTextDocument;

namespace sorvik::editor {

class MacroUndo {
public:
    // One box's part of a key: its document, its texts and how to step its own history (the box
    // widget's undo and redo, which also place its cursor). A box the key left as it was is
    // listed too (same texts, no functions): an edit of it after the key also ends "right after".
    struct Change {
        const QTextDocument* document = nullptr;
        QString before, after;
        // The document's undo count before and right after the key (one key can be several of
        // the document's commands).
        int undo_steps_before = 0, undo_steps_after = 0;
        std::function<void()> undo, redo;
    };

    // A key's boxes, in the order it changed them; drops what was undone. A key that changed no
    // box is no step.
    void record(std::vector<Change> changes);
    // Whether an undo (redo) now takes back (puts back) a whole key.
    bool can_undo() const;
    bool can_redo() const;
    // False, and nothing done, when it cannot.
    bool undo();
    bool redo();
    // Which keys the boxes hold is unknown from here on (a box was filled anew).
    void clear();
    // Whether the latest key still to take back changed this document (or, for a redo, the
    // next key to put back did).
    bool touches(const QTextDocument* document, bool redo) const;

private:
    std::vector<std::vector<Change>> keys_;
    std::size_t applied_ = 0;  // keys_[0, applied_) are in the boxes
};

}  // namespace sorvik::editor
