// The development server's reading of a passage before it writes an item on it: the
// teacher's marks of manual placement taken out, the sentences, their words with the
// tagger's parts of speech and their base forms, the passage's key words and its topic
// sentence, and a random source seeded from the passage itself, so that one passage and
// type always give the same item.
#pragma once

#include "devserver/items_lexicon.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sorvik::dev::items {

// A deterministic random source: SplitMix64 over a seed, with its own draws (the standard
// distributions differ between libraries, so their draws are not used).
class ItemRng {
public:
    explicit ItemRng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // 0 .. n-1; 0 when n is 0.
    int below(int n);
    bool chance(int percent) { return below(100) < percent; }
    template <typename List>
    void shuffle(List& list) {
        for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) std::swap(list[i], list[below(i + 1)]);
    }

private:
    std::uint64_t state_;
};

// FNV-1a over the UTF-8 bytes of the parts, each followed by a zero byte.
std::uint64_t text_seed(const QStringList& parts);

// One word or mark of a sentence.
struct Token {
    QString text;
    QString tag;   // the tagger's fine tag (Penn Treebank): "VBZ", "NNS", ","
    QString pos;   // its coarse tag: "VERB", "NOUN", "PUNCT"
    QString lower;
    QString lemma;  // the base form: "leaves" → "leaf", "found" → "find"
    int start = 0;  // in the sentence's text
    int length = 0;
    // The word in the sense its sentence uses, nullptr for a word WordNet and the list do not know.
    std::shared_ptr<const LexEntry> entry;
    bool fixed = false;  // a word of a fixed phrase ("went out", "on purpose"): never replaced alone

    int end() const { return start + length; }
    bool is_word() const;     // letters (an apostrophe or hyphen inside allowed)
    bool is_content() const;  // a noun, verb, adjective or adverb that carries meaning
};

struct Sentence {
    QString text;
    QList<Token> tokens;
    int start = 0;  // in the passage's plain text

    // The text of tokens [first, last] as the sentence writes them.
    QString span_text(int first, int last) const;
    int word_count() const;
};

// Whether the token at `i` denies ("not", "never", "few" without "a", …): a clause holding one is
// never denied again (items_common.cpp).
bool denies(const Sentence& s, int i);
// The finite verb or modal of the sentence's main clause, after its subject, as the tagger and
// WordNet both read it; -1 when none is sure (items_common.cpp).
int main_verb(const Sentence& s);

// Gives each content word of a sentence its entry in the sense the sentence uses, and marks
// the words of fixed phrases (items_senses.cpp).
void read_senses(Sentence& sentence);

// The marks a teacher writes into a passage to place a question by hand, with the plain
// passage they leave when taken out.
struct Marks {
    struct Span {
        int start = 0;  // in the plain text
        int length = 0;
        QString text;
    };
    std::vector<Span> double_brackets;  // [[ … ]]: the part to blank, ask about, insert, compose
    std::vector<Span> angles;           // < … >: 어휘3단계's answer words
    std::vector<Span> brackets;         // [ … ]: 어휘3단계's distractors
    std::vector<int> cuts;              // //: where an order question cuts the passage
    QString summary;                    // 요약: the summary line under the passage, its words in [[ ]]
    QStringList summary_words;          // the two words marked in the summary
    QStringList manual_words;           // [수동]: one wanted word a line ("apple, 사과" keeps "apple")
    QStringList manual_meanings;        // their Korean meanings where given, else empty
    bool any() const;
};

// Takes the marks out of a passage. Angles and single brackets count as marks only when
// `word_marks` is set (for 어휘3단계; elsewhere they are the passage's own characters), and a
// last line with two [[ ]] is a summary only when `summary_line` is set (for 요약).
Marks read_marks(const QString& raw, bool word_marks, bool summary_line, QString* plain);

class Text {
public:
    explicit Text(const QString& plain);

    const QString& plain() const { return plain_; }
    const QList<Sentence>& sentences() const { return sentences_; }
    int sentence_count() const { return sentences_.size(); }
    // The sentences joined by single blanks: the passage as one paragraph.
    QString paragraph() const;
    int word_count() const;

    // The passage's key words: content nouns (and then verbs and adjectives) by how often
    // their base forms occur, the first occurrence breaking ties; at most `n`.
    QStringList key_lemmas(int n) const;
    // The sentence that states the point, found as a reader of school passages finds it
    // (items_point.cpp): the last sentence with a linking adverbial of conclusion, summary or
    // restatement (a result one only when no general claim follows it); a sentence that names its
    // role ("the key is", "not … but …"); after a common view, the claim that turns from it, or
    // a closing claim on the same matter; the closing general claim of an argument, or a story's
    // moral; the first sentence when it is a general claim. An example, a question, a story's
    // event, a date or a number is never the point.
    int topic_sentence() const;
    // The sentence holding the plain-text position, -1 when none does.
    int sentence_at(int position) const;

private:
    int find_topic_sentence() const;

    QString plain_;
    QList<Sentence> sentences_;
    mutable int topic_ = -1;  // found on the first asking: every builder asks for it again
};

// Whether a sentence says what the passage's point says or backs it, so that a main-point item
// takes it for no wrong choice: it shares most of the point's words, the passage gives it as the
// point's reason ("… . So …", "… . This is because …"), it is the writer's claim of what must or
// should be done, a claim an example illustrates, an answer to an opening question, or the
// writer's first turn (from a common view or from what people do) that a later point restates;
// never the common view itself.
bool backs_the_point(const Text& text, int sentence);
// Whether a sentence is a general claim of the passage, as the point is read among them: something
// it holds true now, no question, example, number or event it tells.
bool states_a_claim(const Text& text, int sentence);

// The words of a choice or a clause as the tagger reads them, with their base forms: no senses
// read, not counted among the passages analysed nor kept with them.
QList<Token> tagged_words(const QString& words);

// How many passages this process has analysed (tagged and read for their senses): a passage whose
// analysis was kept from an earlier request is not counted again.
std::uint64_t passages_analysed();
// The analyses kept for later requests: how many passages, and the memory they hold as reckoned
// from their strings and lists (at most 64 MiB).
struct KeptAnalysesSize {
    std::size_t passages = 0;
    std::size_t bytes = 0;
};
KeptAnalysesSize kept_analyses();

// A linking adverbial of a sentence as the passage writes it, with its group of the connective
// table (items_lexicon.h).
struct FoundConnective {
    int sentence = 0;
    int start = 0, length = 0;  // in the sentence's text
    QString text;
    const ConnectiveGroup* group = nullptr;
};
// Those of the sentence numbered `i`, and those of a whole text, in their order (items_connectives.cpp).
std::vector<FoundConnective> sentence_connectives(const Sentence& s, int i);
std::vector<FoundConnective> connectives(const Text& text);

// The sentences of a text, cut after ".", "?" or "!" (with closing quotes) before a
// capital letter, a digit or an opening quote; abbreviations and decimals do not end one.
QStringList split_sentences(const QString& text);

// "①" … "⑳" for 1 … 20.
QString circled(int n);
// The number of a circled numeral, 0 for anything else.
int circled_number(QChar c);

// A text with its first letter in upper case, and in lower case (proper nouns and "I" keep it).
QString capitalized(const QString& s);
QString decapitalized(const QString& s);
// The text without its final ".", "!" or "?".
QString without_end_mark(const QString& s);
// Korean particle after a word: `with_batchim` when its last syllable (or an English word
// read aloud) ends in a consonant, else `without`.
QString particle(const QString& word, const QString& with_batchim, const QString& without);

}  // namespace sorvik::dev::items
