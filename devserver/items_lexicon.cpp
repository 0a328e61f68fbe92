#include "devserver/items_lexicon.h"

#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include "platform/nlp.h"
#include "shared/app_data.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace sorvik::dev::items {

// The Korean meanings (korean_words_*.cpp): one line a word, "word|class|meaning", the class n,
// v, a or r.
extern const char* const kKoreanWordsAToC[];
extern const char* const kKoreanWordsDToF[];
extern const char* const kKoreanWordsGToL[];
extern const char* const kKoreanWordsMToQ[];
extern const char* const kKoreanWordsRToS[];
extern const char* const kKoreanWordsTToZ[];

namespace {

WordClass class_of_letter(const QString& c) {
    if (c == QLatin1String("n")) return WordClass::Noun;
    if (c == QLatin1String("v")) return WordClass::Verb;
    if (c == QLatin1String("a")) return WordClass::Adjective;
    if (c == QLatin1String("r")) return WordClass::Adverb;
    return WordClass::Other;
}

struct Index {
    std::vector<KoreanWord> words;
    QHash<QString, QList<int>> by_word;
};

const Index& index() {
    static const Index idx = [] {
        Index i;
        for (const char* const* part : {kKoreanWordsAToC, kKoreanWordsDToF, kKoreanWordsGToL, kKoreanWordsMToQ,
                                        kKoreanWordsRToS, kKoreanWordsTToZ})
            for (int n = 0; part[n]; ++n) {
                const QStringList cells = QString::fromUtf8(part[n]).split(QLatin1Char('|'));
                if (cells.size() != 3) continue;
                KoreanWord w{cells[0].trimmed(), class_of_letter(cells[1].trimmed()), cells[2].trimmed()};
                i.by_word[w.word.toLower()].append(static_cast<int>(i.words.size()));
                i.words.push_back(std::move(w));
            }
        return i;
    }();
    return idx;
}


}  // namespace

const std::vector<KoreanWord>& korean_words() { return index().words; }

const KoreanWord* held_word(const QString& lemma, WordClass wc) {
    const Index& idx = index();
    const auto it = idx.by_word.constFind(lemma.toLower());
    if (it == idx.by_word.constEnd()) return nullptr;
    for (const int n : *it)
        if (wc == WordClass::Other || idx.words[n].word_class == wc) return &idx.words[n];
    return nullptr;
}

// Words the list gives one Korean meaning with a commoner word, as WordNet gives them one sense,
// which still name less than that sense: what sets them apart is size or use, which neither
// source records. A key says what the passage says, so it never swaps a word into one of them; a
// word table, which replaces nothing, still lists them.
//   spot     a small or exact place ("a famous spot"): no place a traveller visits, nor a region
//            that grows food (장소 of "place")
//   portion  a share measured out, of food, money or land: no part of an activity nor a part one
//            plays (부분 of "part")
//   thought  what passes through the mind: no idea that is tried, had or offered (생각 of "idea")
bool narrower_than_its_sense(const QString& lemma, WordClass wc) {
    static const QSet<QString> nouns = {"spot", "portion", "thought"};
    return wc == WordClass::Noun && nouns.contains(lemma.toLower());
}

bool is_english(const QString& lemma, WordClass wc) {
    if (held_word(lemma, wc)) return true;
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db || lemma.isEmpty()) return false;
    if (wc != WordClass::Other) return db->has(lemma, wordnet_pos(wc));
    for (const WordClass c : {WordClass::Noun, WordClass::Verb, WordClass::Adjective, WordClass::Adverb})
        if (db->has(lemma, wordnet_pos(c))) return true;
    return false;
}

WordClass word_class_of(const QString& pos) {
    if (pos == QLatin1String("NOUN")) return WordClass::Noun;
    if (pos == QLatin1String("VERB") || pos == QLatin1String("AUX")) return WordClass::Verb;
    if (pos == QLatin1String("ADJ")) return WordClass::Adjective;
    if (pos == QLatin1String("ADV")) return WordClass::Adverb;
    return WordClass::Other;
}

const std::vector<ConnectiveGroup>& connective_groups() {
    // The linking adverbials of school English as a grammar of it lists them, group by group:
    // addition, contrast and concession, cause and result, example, restatement, summary and
    // conclusion, comparison, and the sequence words that link clauses (a list's first, next and
    // last). A family holds the groups one of whose members could stand in another's place, so
    // that a wrong choice is taken from another family; the first member of a group is its
    // plainest. Words of time that are no linking adverbials ("then", "later", "at first") are left out.
    static const std::vector<ConnectiveGroup> groups = {
        {QStringLiteral("첨가"), QStringLiteral("addition"),
         {QStringLiteral("In addition"), QStringLiteral("Moreover"), QStringLiteral("Furthermore"), QStringLiteral("Besides"),
          QStringLiteral("Additionally"), QStringLiteral("What is more"), QStringLiteral("What's more"), QStringLiteral("On top of that"),
          QStringLiteral("Further"), QStringLiteral("Also"), QStringLiteral("As well as this")}},
        {QStringLiteral("강조"), QStringLiteral("addition"),
         {QStringLiteral("In fact"), QStringLiteral("Indeed"), QStringLiteral("Actually"), QStringLiteral("In reality"),
          QStringLiteral("As a matter of fact"), QStringLiteral("Above all"), QStringLiteral("Most importantly")}},
        {QStringLiteral("역접"), QStringLiteral("contrast"),
         {QStringLiteral("However"), QStringLiteral("Nevertheless"), QStringLiteral("Nonetheless"), QStringLiteral("Yet"),
          QStringLiteral("Still"), QStringLiteral("Even so"), QStringLiteral("All the same"), QStringLiteral("That said"),
          QStringLiteral("Having said that"), QStringLiteral("Despite this"), QStringLiteral("In spite of this"), QStringLiteral("Though")}},
        {QStringLiteral("대조"), QStringLiteral("contrast"),
         {QStringLiteral("In contrast"), QStringLiteral("On the other hand"), QStringLiteral("By contrast"),
          QStringLiteral("Conversely"), QStringLiteral("On the contrary"), QStringLiteral("In comparison")}},
        {QStringLiteral("양보"), QStringLiteral("contrast"),
         {QStringLiteral("Of course"), QStringLiteral("Admittedly"), QStringLiteral("Granted"), QStringLiteral("To be sure")}},
        {QStringLiteral("결과"), QStringLiteral("consequence"),
         {QStringLiteral("Therefore"), QStringLiteral("Thus"), QStringLiteral("As a result"), QStringLiteral("Consequently"),
          QStringLiteral("Hence"), QStringLiteral("Accordingly"), QStringLiteral("As a consequence"), QStringLiteral("For this reason"),
          QStringLiteral("For that reason"), QStringLiteral("Because of this"), QStringLiteral("So")}},
        {QStringLiteral("요약"), QStringLiteral("consequence"),
         {QStringLiteral("In short"), QStringLiteral("In sum"), QStringLiteral("To sum up"), QStringLiteral("In summary"),
          QStringLiteral("In brief"), QStringLiteral("To summarize"), QStringLiteral("To summarise"), QStringLiteral("All in all"),
          QStringLiteral("Overall"), QStringLiteral("Briefly")}},
        {QStringLiteral("결론"), QStringLiteral("consequence"),
         {QStringLiteral("In conclusion"), QStringLiteral("To conclude"), QStringLiteral("After all"), QStringLiteral("Ultimately"),
          QStringLiteral("In the end")}},
        {QStringLiteral("환언"), QStringLiteral("restatement"),
         {QStringLiteral("In other words"), QStringLiteral("That is"), QStringLiteral("That is to say"), QStringLiteral("Namely"),
          QStringLiteral("To put it another way"), QStringLiteral("Put differently"), QStringLiteral("To put it simply"),
          QStringLiteral("Simply put")}},
        {QStringLiteral("유사"), QStringLiteral("similarity"),
         {QStringLiteral("Similarly"), QStringLiteral("Likewise"), QStringLiteral("In the same way"), QStringLiteral("In a similar way"),
          QStringLiteral("By the same token"), QStringLiteral("Equally"), QStringLiteral("Correspondingly")}},
        {QStringLiteral("예시"), QStringLiteral("example"),
         {QStringLiteral("For example"), QStringLiteral("For instance"), QStringLiteral("To illustrate"), QStringLiteral("As an illustration"),
          QStringLiteral("In particular")}},
        {QStringLiteral("열거"), QStringLiteral("sequence"),
         {QStringLiteral("First"), QStringLiteral("Firstly"), QStringLiteral("First of all"), QStringLiteral("To begin with"),
          QStringLiteral("To start with"), QStringLiteral("In the first place")}},
        {QStringLiteral("순서"), QStringLiteral("sequence"),
         {QStringLiteral("Next"), QStringLiteral("Second"), QStringLiteral("Secondly"), QStringLiteral("Third"), QStringLiteral("Thirdly"),
          QStringLiteral("After that"), QStringLiteral("Afterwards")}},
        {QStringLiteral("마무리"), QStringLiteral("sequence"), {QStringLiteral("Finally"), QStringLiteral("Lastly")}},
        {QStringLiteral("대안"), QStringLiteral("alternative"), {QStringLiteral("Instead"), QStringLiteral("Rather"), QStringLiteral("Alternatively")}},
        {QStringLiteral("조건"), QStringLiteral("condition"), {QStringLiteral("Otherwise"), QStringLiteral("If not"), QStringLiteral("In that case"), QStringLiteral("If so")}},
        {QStringLiteral("전환"), QStringLiteral("shift"), {QStringLiteral("By the way"), QStringLiteral("Incidentally")}},
    };
    return groups;
}

bool needs_comma(const QString& member) {
    // Each of these opens a sentence as another word too ("Still water", "So many", "Next year",
    // "First prize", "Though it rained", "Further research", "Besides the cost", "That is why");
    // a one-word "Yet" at a start is always a contrast.
    static const QSet<QString> words = {"still", "rather", "also", "besides", "granted", "overall", "equally", "namely", "that is",
                                        "after all", "above all", "if so", "if not", "actually", "indeed", "ultimately",
                                        "alternatively", "incidentally", "so", "further", "though", "briefly", "first", "firstly",
                                        "second", "secondly", "third", "thirdly", "next", "after that", "afterwards", "finally",
                                        "lastly", "in particular", "in comparison", "that said"};
    return words.contains(member.toLower());
}

const ConnectiveGroup* group_of(const QString& connective) {
    for (const ConnectiveGroup& g : connective_groups())
        for (const QString& m : g.members)
            if (m.compare(connective, Qt::CaseInsensitive) == 0) return &g;
    return nullptr;
}

bool is_function_word(const QString& lower) {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"the", "a", "an", "this", "that", "these", "those", "it", "its", "they", "them", "their", "theirs", "he",
              "him", "his", "she", "her", "hers", "we", "us", "our", "ours", "you", "your", "yours", "i", "me", "my",
              "mine", "who", "whom", "whose", "which", "what", "when", "where", "why", "how", "and", "or", "but", "nor",
              "so", "yet", "if", "because", "although", "though", "while", "as", "than", "then", "there", "here", "be",
              "is", "am", "are", "was", "were", "been", "being", "have", "has", "had", "having", "do", "does", "did",
              "doing", "done", "can", "could", "will", "would", "shall", "should", "may", "might", "must", "not", "no",
              "also", "just", "very", "too", "now", "only", "even", "still", "well", "much", "many", "more", "most",
              "such", "other", "another", "same", "own", "each", "every", "all", "both", "some", "any", "few", "less",
              "least", "one", "ones", "thing", "things", "something", "anything", "nothing", "everything", "someone",
              "anyone", "everyone", "get", "got", "gets", "getting", "of", "in", "on", "at", "to", "for", "with",
              "from", "by", "about", "into", "onto", "over", "under", "between", "through", "during", "before",
              "after", "up", "down", "out", "off", "again", "ever", "never", "often", "always", "sometimes", "however",
              "therefore", "thus", "instead", "rather", "quite", "almost", "already", "perhaps", "whether", "either",
              "neither", "upon", "within", "without", "among", "around", "since", "until", "unless", "himself",
              "herself", "itself", "themselves", "ourselves", "yourself", "myself", "lot", "lots", "way", "ways",
              "yes", "okay", "etc", "like", "unlike", "via", "per", "kind", "sort", "seem", "seems", "seemed", "across",
              "along", "behind", "beyond", "toward", "towards", "against", "near", "inside", "outside", "above", "below",
              "beneath", "throughout", "despite", "except", "past", "onto", "amid", "first", "second", "third", "fourth",
              "fifth", "last", "next", "several", "various", "certain", "whole", "enough", "little", "single",
              "former", "latter", "fewer", "once", "twice", "really", "two", "three", "four", "five", "six", "seven",
              "eight", "nine", "ten", "eleven", "twelve", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
              "eighty", "ninety", "hundred", "hundreds", "thousand", "thousands", "million", "millions", "billion",
              "billions", "dozen", "dozens"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(lower);
}

const platform::NlpPipeline* tagger(QString* error) {
    struct Loaded {
        std::unique_ptr<platform::NlpPipeline> pipeline;
        QString error;
    };
    static const Loaded loaded = [] {
        Loaded l;
        l.pipeline = platform::NlpPipeline::load(nlp_lexicon_path(), &l.error);
        return l;
    }();
    if (error) *error = loaded.error;
    return loaded.pipeline.get();
}

wordnet::Pos wordnet_pos(WordClass wc) {
    switch (wc) {
        case WordClass::Verb: return wordnet::Pos::Verb;
        case WordClass::Adjective: return wordnet::Pos::Adjective;
        case WordClass::Adverb: return wordnet::Pos::Adverb;
        default: return wordnet::Pos::Noun;
    }
}

}  // namespace sorvik::dev::items
