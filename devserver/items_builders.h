// What the item builders share: the request as they read it (the passage analysed, the
// level, the options, the seeded random source), the words and phrases of a passage they
// build from, and the pieces of text every answer is made of. One builder a type family
// lives in each items_*.cpp; items.cpp maps a sheet_type to its builder.
#pragma once

#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sorvik::dev::items {

// The option record a request carries for its type (the answer choices' length in words and
// the type's two-way mode); the defaults where the record or a key is missing.
struct Options {
    int normal_min = 1, normal_max = 4, hard_min = 5, hard_max = 10;
    int mode = 1;
};

struct ItemContext {
    QString base_type;  // "빈칸추론", "동형문제"
    bool hard = false;
    bool mock = false;  // sent with "_실모"
    Text text;          // the passage with the marks taken out
    Marks marks;
    Options options;
    QString custom_prompt;
    QString sample;  // 동형문제: the teacher's sample, before "#Your Passage"
    mutable ItemRng rng;
    int variant = 0;                  // how many requests of this passage and type came before
    std::uint64_t passage_seed = 0;   // the seed without the variant

    ItemContext(const QString& plain, ItemRng r) : text(plain), rng(r) {}
    // One of n places that moves on by one with each variant: a re-issue takes the next one.
    int turn(int n) const { return n <= 0 ? 0 : static_cast<int>((passage_seed % static_cast<std::uint64_t>(n) + variant) % n); }
    int min_words() const { return hard ? options.hard_min : options.normal_min; }
    int max_words() const { return hard ? options.hard_max : options.normal_max; }
};

using Builder = std::function<QString(const ItemContext&)>;

// The sheet_type as the builders read it: "빈칸추론_Hard_실모" → 빈칸추론, Hard, mock;
// "동형문제 2회" → 동형문제.
struct TypeName {
    QString base;
    bool hard = false;
    bool mock = false;
};
TypeName read_type(const QString& sheet_type);
// The context of a request: the passage read (the same-form sample split off, the marks
// taken out), the options, and the random source seeded from the passage, the type, the
// variant and `salt` (what kind of answer is made).
ItemContext context_for(const QString& sheet_type, const QString& passage, const nlohmann::ordered_json& option,
                        int variant, const QString& salt);

// The answer of a server that could not make the item; the program retries it.
inline const QString kErrorText = QStringLiteral("Error");

// ---- words of the passage ----

// A word of the passage (sentence and token) with its entry in the word list.
struct WordSlot {
    int sentence = 0;
    int token = 0;
    const LexEntry* entry = nullptr;
};

// What a word of the passage is taken for: to be replaced (a word of a fixed phrase, of a
// compound or before a bare verb keeps its place), or to be described (a table, a word list).
enum class WordUse { Replace, Describe };
// The content words of a sure sense, in passage order, each base form once; `keep` chooses
// among them.
std::vector<WordSlot> known_words(const Text& text, const std::function<bool(const LexEntry&)>& keep,
                                  WordUse use = WordUse::Replace);
// The candidates (synonyms or antonyms of a word's entry) in the passage's form of the word, the
// words of one piece first; those that have no such form left out.
QStringList fitting(const Text& text, const WordSlot& slot, const QStringList& candidates);
// The first of them, empty when none fits.
QString replacement_for(const Text& text, const WordSlot& slot, const QStringList& candidates);
const Token& token_of(const Text& text, const WordSlot& slot);
// A noun of a compound ("food chain", "ocean life"): replacing one of its nouns breaks it.
bool compound_modifier(const Sentence& s, int token);
// A word no word of the list can stand in for: a noun of a compound, or a verb a bare verb
// follows ("helped prepare").
bool keeps_its_word(const Sentence& s, int token);

// A sentence with some of its tokens replaced (token index → new text).
QString with_replacements(const Sentence& s, const std::map<int, QString>& replacements);
// The passage as one paragraph with tokens of several sentences replaced.
QString passage_with(const Text& text, const std::map<std::pair<int, int>, QString>& replacements);

// `count` of the items chosen at random, back in passage order (`place` gives an item's
// sentence and token).
template <typename T, typename Place>
std::vector<T> spread_over_passage(std::vector<T> items, int count, ItemRng& rng, Place place) {
    if (static_cast<int>(items.size()) > count) {
        rng.shuffle(items);
        items.resize(count);
    }
    std::sort(items.begin(), items.end(), [&place](const T& a, const T& b) { return place(a) < place(b); });
    return items;
}

// ---- phrases ----

struct Phrase {
    int sentence = 0;
    int first = 0, last = 0;  // tokens
    enum Kind { Noun, Verb, Tail } kind = Noun;
    QString text;
    int words = 0;
};

// Noun and verb phrases and clause tails (from a verb or preposition to the clause's end)
// of every sentence, with `min_words` to `max_words` words.
std::vector<Phrase> phrases(const Text& text, int min_words, int max_words);
// Which words a restatement may replace: a keyed choice or a true statement keeps the
// passage's verbs (it is the passage's sentence or a correct paraphrase of it); a wrong choice
// may replace any word.
enum class Swap { NoVerbs, AnyWord };
// The phrase rewritten with synonyms of the words of a sure sense (its "restatement"), or with
// one word turned into its antonym; empty when no word of it can be replaced.
QString restated(const Text& text, const Phrase& p, Swap swap = Swap::NoVerbs);
QString contradicted(const Text& text, const Phrase& p, ItemRng& rng);
// A whole sentence restated, or with one fact turned (an antonym, or a negation taken out or
// put in); the same sentence when nothing can be changed.
QString restated_sentence(const Text& text, int sentence, Swap swap = Swap::NoVerbs);
QString contradicted_sentence(const Text& text, int sentence, ItemRng& rng);
// The sentence with its main verb negated ("does not hold"), or a negation taken away; the
// sentence itself when it has no finite verb.
QString negated_sentence(const Sentence& s);

// ---- pieces of answers ----

// "① a\n② b\n…" with numerals from `from`.
QString numbered_choices(const QStringList& choices, int from = 1);
// A word's lemma with its class ("open/2"), as the vocabulary line and known_lemmas write it,
// and the list's entry of such a key (of the class, else of any class).
QString word_key(const Token& t);
const KoreanWord* held_key(const QString& key);
// The vocabulary line "[어휘] word 뜻 / word 뜻" of the words among `lemmas` (keys or plain
// lemmas) the list holds, five at most; empty when it holds none.
QString vocabulary_line(const QStringList& lemmas);
// The keys (word_key) of a sentence's content words that the list holds.
QStringList known_lemmas(const Text& text, int sentence);
// A short quotation of a sentence: its first `words` words, "…" when cut.
QString quoted(const QString& sentence, int words = 8);
// "‘뜻’이라는" / "‘뜻’라는": a Korean meaning quoted with the particle its last syllable takes.
QString meaning_phrase(const QString& korean);
// The choices in a random order with the index where `answer` (index 0 of `choices`) ended up.
std::pair<QStringList, int> shuffled_with_answer(QStringList choices, ItemRng& rng);

// ---- items with choices ----

// A question with numbered choices, before it is written in its type's form: what stands above
// the question (the passage as the type prints it), the question line, the choices, the right
// ones and a reason for each choice.
struct ChoiceItem {
    QString passage;
    QString stem;
    QStringList choices;
    std::vector<int> answers;  // 0-based, in order
    QStringList reasons;       // one a choice: "정답. …", "오답. …"
    QString explanation;       // a paragraph for the types that explain instead of analysing
    bool choices_in_passage = false;  // the numerals stand in the passage (삽입, 무관한문장, 어법)
    bool valid() const { return choices.size() >= 2 && !answers.empty(); }
    // "②" or "②④".
    QString answer_numerals() const;
    // "1. Option Analysis:" and a line a choice ("① choice: reason").
    QString option_analysis() const;
};

// The family items the same-form type reuses (items_content.cpp, items_phrase.cpp, items_order.cpp).
ChoiceItem topic_item(const ItemContext& c);
ChoiceItem title_item(const ItemContext& c);
ChoiceItem gist_item(const ItemContext& c, bool korean);
ChoiceItem inference_item(const ItemContext& c, bool cannot, int right_count);
ChoiceItem blank_item(const ItemContext& c);
ChoiceItem implied_item(const ItemContext& c);
ChoiceItem order_item(const ItemContext& c);
ChoiceItem insertion_item(const ItemContext& c);
ChoiceItem irrelevant_item(const ItemContext& c);
// The topic of the passage as a phrase ("how …", "why …"), for the material types too.
QString topic_phrase(const ItemContext& c);
// The places of the passage where a form can be got wrong: (right form, wrong form) (items_grammar.cpp).
std::vector<std::pair<QString, QString>> grammar_forms(const Text& text);
// The connectives of the passage, as written (items_order.cpp).
QStringList passage_connectives(const Text& text);
// The clause of a sentence as a topic or a claim says it: without its leading connective, its
// first letter small, without its end mark.
QString claim_clause(const Text& text, int sentence);
// The clause of a sentence's text as above (for a sentence already rewritten).
QString claim_of(const QString& sentence);
// What a sentence claims, as claim_clause says it, where it turns: the clause after ", but" or ",
// yet", the main clause beside an "although" clause, its subject named where the turned clause
// says "it" or "they" for it; the whole clause where the turned one cannot stand alone.
QString point_claim(const Text& text, int sentence);
// The claim of a sentence as tokens: those it keeps ([first, last]) and what becomes of the others
// (the conceded clause taken out, the turned clause's pronoun named), for an item that rewrites
// the claim word by word; all tokens and no change where the sentence does not turn.
struct ClaimCut {
    int first = 0, last = -1;
    std::map<int, QString> replacements;
};
ClaimCut claim_cut(const Sentence& s);
// Whether the words k[from..to] name a person (1), a thing (0) or may name either (-1): a pronoun
// of a person, or a noun whose commonest sense is one of the lexicographer file noun.person
// (items_senses.cpp).
int person_object(const QList<Token>& k, int from, int to);
// A rewriting of the sentence numbered `sentence` (its own words, or its words said otherwise, a
// fact turned) that stands alone: where its subject says "it", "they", "its", "their", "he" or
// "she" for what a sentence before it named, that name in its place ("Owls have …" for "They have
// …"); nullopt where it stands for something no sentence names as a subject, or where the subject
// says "this", "these" or "such" for what came before. A rewriting that keeps the sentence's
// opening clause (`own_opening`) keeps a pronoun that clause names ("When a volcano erupts, it …").
std::optional<QString> standing_alone(const Text& text, int sentence, const QString& version, bool own_opening);
// Whether a clause, read on its own, says "it", "its", "them" or "their" for nothing it names: an
// object pronoun with no noun before its verb's subject that it can stand for ("the spider treats
// it as a tool", "closing it would save a town"), or only one in a clause set off by a comma before
// it ("When wolves were brought back, …"), which a choice may leave out; a possessive with none before it ("job seekers use its
// computers"). Such a clause points back to another sentence; a choice or a statement
// never is one. A pronoun that opens the clause is standing_alone's to name.
bool pronoun_names_nothing(const QString& clause);
// The same of a clause's tagged words (a sentence of the passage, whose subject's "it" or "they"
// counts as named).
bool pronoun_names_nothing(const QList<Token>& words);
// The point's claim quoted as an explanation quotes it: its first `words` words, "…" when cut.
QString point_quote(const Text& text, int words = 8);
// As point_claim, for a rewriting of the sentence `original` (its words said otherwise, a fact
// turned), whose commas stand where the original's do.
QString turned_claim_of(const Sentence& original, const QString& rewritten);
// A claim as a choice states it: its main clause (without an opening phrase of time or place),
// cut near `max_words` where a phrase or clause ends.
QString stated_claim(const QString& clause, int max_words);
// A sentence with less of its detail, which it still implies: without an adverb of time or manner
// and a closing phrase of time or place.
QString with_less_detail(const Sentence& s);
// True statements (a sentence restated) and false ones (a fact of it turned) of the passage's
// sentences, longer ones first at Hard; each sentence gives at most one statement.
struct Statement {
    int sentence = 0;
    QString text;
    bool true_ = true;
};
// True statements (the passage's sentences, said in other words where they can be) and false
// ones (a fact turned), none of them a text of `avoid`; empty when the passage has too few.
std::vector<Statement> statements(const ItemContext& c, int true_count, int false_count, const QStringList& avoid = {});
// A statement in a Korean frame around its words, the frame one of three by `n`.
QString korean_statement(const QString& statement, int n);
// A title-case version of a phrase ("Why Teachers Should Focus on the Process").
QString title_case(const QString& phrase);

// ---- the builders, one family a file ----

// items_vocab.cpp
QString build_어휘1단계(const ItemContext& c);
QString build_어휘2단계(const ItemContext& c);
QString build_어휘3단계(const ItemContext& c);
QString build_어휘종합(const ItemContext& c);
QString build_빈칸암기(const ItemContext& c);
// items_tables.cpp
QString build_동반의어(const ItemContext& c);
QString build_영영정의(const ItemContext& c);
QString build_요약문(const ItemContext& c);
QString build_커스텀(const ItemContext& c);
// items_grammar.cpp
QString build_어법1단계(const ItemContext& c);
QString build_어법2단계(const ItemContext& c);
// items_order.cpp
QString build_순서(const ItemContext& c);
QString build_삽입(const ItemContext& c);
QString build_무관한문장(const ItemContext& c);
QString build_연결어(const ItemContext& c);
// items_phrase.cpp
QString build_빈칸추론(const ItemContext& c);
QString build_함축의미(const ItemContext& c);
QString build_밑줄의미(const ItemContext& c);
QString build_영작1(const ItemContext& c);
QString build_영작2(const ItemContext& c);
// items_content.cpp
QString build_주제(const ItemContext& c);
QString build_제목(const ItemContext& c);
QString build_요지(const ItemContext& c);
QString build_요약(const ItemContext& c);
QString build_추론(const ItemContext& c);
QString build_추론불가(const ItemContext& c);
// items_facts.cpp
QString build_내용일치(const ItemContext& c);
QString build_내용일치한(const ItemContext& c);
QString build_내용종합(const ItemContext& c);
// items_same_form.cpp
QString build_동형문제(const ItemContext& c);

}  // namespace sorvik::dev::items
