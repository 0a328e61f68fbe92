// One undo step across the boxes a marking key changed. Each box keeps its own undo history, so
// a key that rewrote the question, the answer and the explanation would otherwise be taken back
// one box at a time, leaving a question whose answer key no longer matches. This keeps, key by
// key, which boxes changed, their texts before and after and where their histories stood, and
// tells for an undo or redo pressed in a box what it does there:
// - Own: the box's own step (what was typed, or a key's step that is not on top) comes first;
// - Key: the key is on top in this box and in every box it changed: it goes (comes) in all of them;
// - Refused: the key is on top here but not in one of its other boxes (something was typed there
//   since, or that box's redo lost it): taking it back here alone would split it, so nothing happens.
// The question box, where the keys are pressed, also reaches the latest key that left it as it
// was, as long as nothing changed it since.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QTextDocument;

namespace sorvik::editor {

class MacroUndo {
public:
    // One box's part of a key: its document, its texts and how to step its own history (the box
    // widget's undo and redo, which also place its cursor). A box the key left as it was is
    // listed too (same texts, no functions).
    struct Change {
        const QTextDocument* document = nullptr;
        QString before, after;
        // The document's undo count before and right after the key (one key can be several of
        // the document's commands).
        int undo_steps_before = 0, undo_steps_after = 0;
        std::function<void()> undo, redo;
    };
    enum class Press { Own, Key, Refused };

    // A key's boxes, in the order it changed them. A key that changed no box is no step.
    void record(std::vector<Change> changes);
    // What an undo (redo) pressed in the box of `document` does; `keys_box`: it is the box the
    // keys are pressed in.
    Press undo_press(const QTextDocument* document, bool keys_box) const;
    Press redo_press(const QTextDocument* document, bool keys_box) const;
    // Takes back (puts back) in every box the key that press reaches; false, and nothing done,
    // unless the press is Key.
    bool undo(const QTextDocument* document, bool keys_box);
    bool redo(const QTextDocument* document, bool keys_box);
    // The document's redo steps are gone (an edit cleared them): no key taken back there can come
    // back there.
    void redo_lost(const QTextDocument* document);
    // Which keys the boxes hold is unknown from here on (a box was filled anew).
    void clear();

private:
    struct Entry {
        Change change;
        bool redo_lost = false;  // taken back here, the key's step has left this box's redo
    };
    struct Key {
        std::vector<Entry> entries;
        bool applied = true;
        std::uint64_t undone_at = 0;  // the order of the undos, for the redo of the latest one
    };
    struct Reach {
        Key* key = nullptr;
        Press press = Press::Own;
    };
    Reach reach_undo(const QTextDocument* document, bool keys_box) const;
    Reach reach_redo(const QTextDocument* document, bool keys_box) const;
    void prune();

    std::vector<Key> keys_;
    std::uint64_t undos_ = 0;
};

}  // namespace sorvik::editor
