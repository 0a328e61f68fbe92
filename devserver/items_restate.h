// A claim said in other words by forms of English that keep its meaning: a contrast turned round
// ("is not A but B" → "is B rather than A"), a comparison seen from its other side, a condition
// said through "unless", a generic subject made a "when" clause, a result said through its cause,
// a modal said as the phrase it stands for ("can" → "is able to"), and others of the kind. A form is applied only where
// the words leave no doubt about the clause's parts; elsewhere the claim is left as it is.
#pragma once

#include "devserver/items_text.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace sorvik::dev::items {

// The claim said otherwise, with the names of the forms applied (none where no form was sure).
struct Restatement {
    QString text;
    QStringList forms;
};

// `claim` is a clause as a choice states it: small first letter, no end mark. With `cleft_too`, a
// claim no other form takes has its subject set apart ("it is X that …"), which keeps its
// meaning but says little otherwise: the last resort of an item.
Restatement restated_claim(const QString& claim, bool cleft_too = false);

// The words of a text in lower case, without its marks.
QStringList claim_words(const QString& text);
// Whether `text` is a run of `sentence`'s words with at most one word swapped: the sentence
// itself, not said otherwise.
bool near_copy(const QString& text, const QString& sentence);

// What a bracketed expression's sentence means, said otherwise: its claim (the clause it turns to,
// its pronoun subject named), with words swapped for others of their sense and the forms of
// restated_claim; how many forms and swaps made it.
struct ImpliedKey {
    QString text;
    int forms = 0, swaps = 0;
    // Sure to say the sentence otherwise: a form of the clause, or two words swapped.
    bool sound() const { return forms >= 1 || swaps >= 2; }
};
// nullopt where a pronoun of its subject names nothing the passage names; forms and swaps none
// where the result is one of the passage's sentences with a word or none swapped. With
// `cleft_too`, the last resort of restated_claim too.
std::optional<ImpliedKey> implied_key(const Text& text, int sentence, bool cleft_too);

// The view the passage opens by reporting and then turns from ("Many people believe that X", "It
// is often said that X"): X, said otherwise where it can be, with the sentence that reports it;
// empty where the opening reports no such view.
std::pair<QString, int> reported_view(const Text& text);

}  // namespace sorvik::dev::items
