/*
 * Groups the edits one macro key makes in several text boxes, so that one undo or redo press takes
 * all of them back or puts them back together. record stores a key's changes; reach_undo and
 * reach_redo find the key a press in a box would meet and whether it can be carried out, which
 * undo_press and redo_press report and undo and redo act on. Each box's step count and text are
 * compared with those recorded, so a key applies only while its changed boxes still stand there.
 */
#include "editor/macro_undo.h"

#include <QTextDocument>
#include <algorithm>

namespace sorvik::editor {

namespace {

bool changed(const MacroUndo::Change& c) { return c.before != c.after; }

// The box stands where the key left it (`after`) or where it found it.
bool stands_at(const MacroUndo::Change& c, bool after) {
    // Both checks are needed: one undo followed by other typing can give the same step count with
    // different text, and other edits can restore the text at a different count.
    return c.document->availableUndoSteps() == (after ? c.undo_steps_after : c.undo_steps_before) &&
           c.document->toPlainText() == (after ? c.after : c.before);
}

template <class Entries>
auto* entry_of(Entries& entries, const QTextDocument* document) {
    for (auto& e : entries)
        if (e.change.document == document) return &e;
    // The cast gives both returns the same pointer type, which the deduced return type requires.
    return static_cast<decltype(&entries.front())>(nullptr);
}

}  // namespace

void MacroUndo::record(std::vector<Change> changes) {
    prune();
    // Boxes left unchanged are kept when another box changed, since reach_undo and reach_redo also
    // look for them.
    if (std::none_of(changes.begin(), changes.end(), changed)) return;
    Key key;
    for (Change& c : changes) key.entries.push_back({std::move(c)});
    keys_.push_back(std::move(key));
}

MacroUndo::Reach MacroUndo::reach_undo(const QTextDocument* document, bool keys_box) const {
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
        if (!it->applied) continue;
        const Entry* e = entry_of(it->entries, document);
        if (!e) continue;
        // Edited since this key: that edit is the box's next undo.
        if (!stands_at(e->change, true)) return {};
        const bool ready = std::all_of(it->entries.begin(), it->entries.end(),
                                       [](const Entry& x) { return !changed(x.change) || stands_at(x.change, true); });
        // Points into keys_, so it must be used before the vector changes; only undo and redo
        // write through it.
        Key* key = const_cast<Key*>(&*it);
        if (changed(e->change)) return {key, ready ? Press::Key : Press::Refused};
        // The key left this box alone; from the keys' box it is still the one to take back.
        if (keys_box && ready) return {key, Press::Key};
    }
    return {};
}

MacroUndo::Reach MacroUndo::reach_redo(const QTextDocument* document, bool keys_box) const {
    const Key* latest = nullptr;
    for (const Key& k : keys_) {
        if (k.applied) continue;
        const Entry* e = entry_of(k.entries, document);
        if (!e || !stands_at(e->change, false)) continue;
        if (changed(e->change) ? e->redo_lost : !keys_box) continue;
        // The key taken back last comes first: on a fresh history, undoing B and then A stamps
        // them 1 and 2, so redo meets A.
        if (!latest || k.undone_at > latest->undone_at) latest = &k;
    }
    if (!latest) return {};
    const bool ready = std::all_of(latest->entries.begin(), latest->entries.end(), [](const Entry& x) {
        return !changed(x.change) || (!x.redo_lost && stands_at(x.change, false) && x.change.document->isRedoAvailable());
    });
    Key* key = const_cast<Key*>(latest);
    if (ready) return {key, Press::Key};
    // The entry exists, because the loop picks only keys that hold this document.
    return {key, changed(entry_of(latest->entries, document)->change) ? Press::Refused : Press::Own};
}

MacroUndo::Press MacroUndo::undo_press(const QTextDocument* document, bool keys_box) const {
    return reach_undo(document, keys_box).press;
}

MacroUndo::Press MacroUndo::redo_press(const QTextDocument* document, bool keys_box) const {
    return reach_redo(document, keys_box).press;
}

bool MacroUndo::undo(const QTextDocument* document, bool keys_box) {
    const Reach r = reach_undo(document, keys_box);
    if (r.press != Press::Key) return false;
    for (Entry& e : r.key->entries)
        if (changed(e.change)) e.change.undo();
    r.key->applied = false;
    r.key->undone_at = ++undos_;
    for (Entry& e : r.key->entries) e.redo_lost = false;
    return true;
}

bool MacroUndo::redo(const QTextDocument* document, bool keys_box) {
    const Reach r = reach_redo(document, keys_box);
    if (r.press != Press::Key) return false;
    // Put back before its boxes are stepped: a box whose redo empties now loses no step of it.
    r.key->applied = true;
    for (Entry& e : r.key->entries)
        if (changed(e.change)) e.change.redo();
    return true;
}

void MacroUndo::redo_lost(const QTextDocument* document) {
    for (Key& k : keys_) {
        if (k.applied) continue;
        if (Entry* e = entry_of(k.entries, document); e && changed(e->change)) e->redo_lost = true;
    }
}

void MacroUndo::prune() {
    // A key taken back whose steps left every box's redo can never come back.
    std::erase_if(keys_, [](const Key& k) {
        // One changed box that still has its redo keeps the key, so a press there can be refused.
        return !k.applied &&
               std::all_of(k.entries.begin(), k.entries.end(), [](const Entry& e) { return !changed(e.change) || e.redo_lost; });
    });
}

void MacroUndo::clear() {
    keys_.clear();
    undos_ = 0;
}

}  // namespace sorvik::editor
