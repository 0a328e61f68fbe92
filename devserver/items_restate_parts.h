// What the restatement forms share (devserver/items_restate.cpp, items_restate_turns.cpp): reading a
// claim's words through the tagger, and the forms that turn a clause round its parts.
#pragma once

#include "devserver/items_text.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace sorvik::dev::items::restate {

// A pattern of the forms, read without regard to case.
QRegularExpression pattern(const char* re);
// The claim's words as the tagger reads them, as a sentence of their own.
QList<Token> words_of(const QString& clause);
bool finite(const Token& t);
bool has_finite(const QString& clause);
// A word that points back at something named before it.
bool points_back(const QString& part);
// A clause that denies already.
bool denies_already(const QString& clause);
// Whether the words name several things (true), one (false), or cannot be read (nullopt).
std::optional<bool> plural(const QString& phrase);

// "people grow braver when they feel safe" → "when people feel safe, they grow braver".
std::optional<QString> when_first(const QString& c);
// "X made it possible for Y to V" → "because of X, Y could V".
std::optional<QString> made_possible(const QString& c);
// "its own way" → "a way of its own".
std::optional<QString> own_noun(const QString& c);
// "X is often as simple as Y" → "X often comes down to nothing more than Y".
std::optional<QString> as_simple(const QString& c);
// "schools that want less waste should look …" → "if schools want less waste, they should look …".
std::optional<QString> generic_if(const QString& c);
// "the same forces that destroy X can also Y" → "the forces that destroy X are the same ones that can also Y".
std::optional<QString> same_ones(const QString& c);
// "A can repair X more quickly than almost anything else" → "almost nothing can repair X more
// quickly than A".
std::optional<QString> nothing_else(const QString& c);
// "learning to swim begins with learning to relax" → "the first step in learning to swim is
// learning to relax".
std::optional<QString> begins_with(const QString& c);
// "the human brain cannot focus on two tasks" → "it is impossible for the human brain to focus on two tasks".
std::optional<QString> impossible_for(const QString& c);
// "scientists now know that X" → "X, as scientists now know": a fact reported by a verb that holds
// it true (know, find, show), never one that only believes it.
std::optional<QString> as_known(const QString& c);
// "city planners should count trees as …" → "what city planners should do is count trees as …".
std::optional<QString> what_should(const QString& c);
// A half of a contrast about to be moved before the other: its first "it", "they" or "them" said
// as the noun phrase of `other` it stands for, which says the pronoun in its place; nullopt where
// the pronoun cannot be sure of what it stands for.
std::optional<std::pair<QString, QString>> named_across(const QString& moved, const QString& other);

}  // namespace sorvik::dev::items::restate
