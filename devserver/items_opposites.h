// Where an opposite can stand in its sentence (devserver/items_opposites.cpp).
#pragma once

#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"

#include <QStringList>

namespace sorvik::dev::items {

// The opposites of the entry of the word at `t` that its sentence can take in its place: none where
// a word grades it, a measure or a complement belongs to it, it is one of a pair, it stands under
// "no", or its verb has the place its object goes to after it; the others of the entry's kind.
QStringList opposites_in_place(const Sentence& s, int t, const LexEntry& e);

}  // namespace sorvik::dev::items
