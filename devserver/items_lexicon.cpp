#include "devserver/items_lexicon.h"

#include "devserver/items_text.h"

#include "platform/nlp.h"
#include "shared/app_data.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <mutex>

namespace sorvik::dev::items {

// The entries themselves (items_words.cpp): one line a word, "word|class|korean|synonyms|
// antonyms|definition", the lists comma-separated, the class n, v, a or r.
extern const char* const kWordLines[];

namespace {

WordClass class_of_letter(const QString& c) {
    if (c == QLatin1String("n")) return WordClass::Noun;
    if (c == QLatin1String("v")) return WordClass::Verb;
    if (c == QLatin1String("a")) return WordClass::Adjective;
    if (c == QLatin1String("r")) return WordClass::Adverb;
    return WordClass::Other;
}

QStringList list_of(const QString& cell) {
    QStringList out;
    for (const QString& part : cell.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

struct Index {
    std::vector<LexEntry> entries;
    QHash<QString, QList<int>> by_word;
};

const Index& index() {
    static const Index idx = [] {
        Index i;
        for (int n = 0; kWordLines[n]; ++n) {
            const QStringList cells = QString::fromUtf8(kWordLines[n]).split(QLatin1Char('|'));
            if (cells.size() != 6) continue;
            LexEntry e;
            e.word = cells[0].trimmed();
            e.word_class = class_of_letter(cells[1].trimmed());
            e.korean = cells[2].trimmed();
            e.synonyms = list_of(cells[3]);
            e.antonyms = list_of(cells[4]);
            e.definition = cells[5].trimmed();
            i.by_word[e.word.toLower()].append(static_cast<int>(i.entries.size()));
            i.entries.push_back(std::move(e));
        }
        return i;
    }();
    return idx;
}

struct Irregular {
    const char* base;
    const char* past;
    const char* participle;
};

// The irregular verbs a passage is likely to use.
const Irregular kIrregular[] = {
    {"be", "was", "been"},          {"have", "had", "had"},         {"do", "did", "done"},
    {"go", "went", "gone"},         {"make", "made", "made"},       {"take", "took", "taken"},
    {"give", "gave", "given"},      {"find", "found", "found"},     {"grow", "grew", "grown"},
    {"know", "knew", "known"},      {"show", "showed", "shown"},    {"keep", "kept", "kept"},
    {"hold", "held", "held"},       {"lose", "lost", "lost"},       {"win", "won", "won"},
    {"get", "got", "gotten"},       {"begin", "began", "begun"},    {"bring", "brought", "brought"},
    {"build", "built", "built"},    {"buy", "bought", "bought"},    {"catch", "caught", "caught"},
    {"choose", "chose", "chosen"},  {"come", "came", "come"},       {"cut", "cut", "cut"},
    {"draw", "drew", "drawn"},      {"drive", "drove", "driven"},   {"eat", "ate", "eaten"},
    {"fall", "fell", "fallen"},     {"feel", "felt", "felt"},       {"fight", "fought", "fought"},
    {"fly", "flew", "flown"},       {"forget", "forgot", "forgotten"}, {"freeze", "froze", "frozen"},
    {"hide", "hid", "hidden"},      {"lead", "led", "led"},         {"leave", "left", "left"},
    {"lend", "lent", "lent"},       {"let", "let", "let"},          {"lie", "lay", "lain"},
    {"mean", "meant", "meant"},     {"meet", "met", "met"},         {"pay", "paid", "paid"},
    {"put", "put", "put"},          {"read", "read", "read"},       {"ride", "rode", "ridden"},
    {"rise", "rose", "risen"},      {"run", "ran", "run"},          {"say", "said", "said"},
    {"see", "saw", "seen"},         {"seek", "sought", "sought"},   {"sell", "sold", "sold"},
    {"send", "sent", "sent"},       {"set", "set", "set"},          {"shake", "shook", "shaken"},
    {"shine", "shone", "shone"},    {"shoot", "shot", "shot"},      {"shut", "shut", "shut"},
    {"sing", "sang", "sung"},       {"sink", "sank", "sunk"},       {"sit", "sat", "sat"},
    {"sleep", "slept", "slept"},    {"speak", "spoke", "spoken"},   {"spend", "spent", "spent"},
    {"stand", "stood", "stood"},    {"steal", "stole", "stolen"},   {"stick", "stuck", "stuck"},
    {"strike", "struck", "struck"}, {"swim", "swam", "swum"},       {"teach", "taught", "taught"},
    {"tear", "tore", "torn"},       {"tell", "told", "told"},       {"think", "thought", "thought"},
    {"throw", "threw", "thrown"},   {"understand", "understood", "understood"}, {"wake", "woke", "woken"},
    {"wear", "wore", "worn"},       {"write", "wrote", "written"},  {"become", "became", "become"},
    {"forgive", "forgave", "forgiven"}, {"withdraw", "withdrew", "withdrawn"}, {"overcome", "overcame", "overcome"},
    {"undergo", "underwent", "undergone"}, {"arise", "arose", "arisen"}, {"bear", "bore", "borne"},
    {"beat", "beat", "beaten"},     {"bend", "bent", "bent"},       {"bind", "bound", "bound"},
    {"bite", "bit", "bitten"},      {"blow", "blew", "blown"},      {"break", "broke", "broken"},
    {"breed", "bred", "bred"},      {"feed", "fed", "fed"},         {"hang", "hung", "hung"},
    {"hurt", "hurt", "hurt"},       {"spread", "spread", "spread"}, {"split", "split", "split"},
    {"sweep", "swept", "swept"},    {"hear", "heard", "heard"},     {"light", "lit", "lit"},
    {"quit", "quit", "quit"},       {"cost", "cost", "cost"},       {"deal", "dealt", "dealt"},
    {"dig", "dug", "dug"},          {"lay", "laid", "laid"},        {"learn", "learned", "learned"},
    {"prove", "proved", "proven"},  {"shrink", "shrank", "shrunk"}, {"spin", "spun", "spun"},
    {"swing", "swung", "swung"},    {"weep", "wept", "wept"},       {"wind", "wound", "wound"},
    {"ring", "rang", "rung"},       {"drink", "drank", "drunk"},    {"forbid", "forbade", "forbidden"},
    {"mislead", "misled", "misled"}, {"foresee", "foresaw", "foreseen"}, {"upset", "upset", "upset"},
};

const char* const kIrregularPlural[][2] = {
    {"child", "children"}, {"person", "people"}, {"man", "men"},       {"woman", "women"},   {"foot", "feet"},
    {"tooth", "teeth"},    {"mouse", "mice"},    {"leaf", "leaves"},   {"life", "lives"},    {"knife", "knives"},
    {"wife", "wives"},     {"half", "halves"},   {"shelf", "shelves"}, {"self", "selves"},   {"wolf", "wolves"},
    {"thief", "thieves"},  {"crisis", "crises"}, {"analysis", "analyses"}, {"phenomenon", "phenomena"},
    {"criterion", "criteria"}, {"datum", "data"}, {"medium", "media"}, {"species", "species"}, {"fish", "fish"},
    {"sheep", "sheep"},    {"deer", "deer"},
};

const char* const kIrregularAdjectives[][3] = {
    {"good", "better", "best"}, {"bad", "worse", "worst"}, {"far", "farther", "farthest"},
    {"little", "less", "least"}, {"many", "more", "most"}, {"much", "more", "most"}, {"well", "better", "best"},
};

// Stems that keep a final "e" their "-ed" and "-ing" forms drop.
const QSet<QString>& e_stems() {
    static const QSet<QString> stems = [] {
        QSet<QString> s;
        for (const char* w :
             {"use",     "move",    "live",     "love",    "hope",    "like",    "believe", "receive", "decide",
              "provide", "produce", "reduce",   "increase", "decrease", "include", "improve", "serve",  "save",
              "change",  "charge",  "manage",   "encourage", "damage", "arrange", "continue", "value", "argue",
              "imagine", "compare", "prepare",  "share",   "care",    "score",   "ignore",  "explore", "require",
              "acquire", "measure", "capture",  "cause",   "close",   "raise",   "praise",  "refuse",  "excuse",
              "practice", "notice", "replace",  "face",    "place",   "force",   "dance",   "balance", "announce",
              "combine", "define",  "determine", "examine", "smile",  "compete", "complete", "describe", "invite",
              "unite",   "note",    "vote",     "promote", "quote",   "waste",   "taste",   "solve",   "involve",
              "observe", "deserve", "achieve",  "perceive", "survive", "arrive", "name",    "blame",   "escape",
              "shape",   "hire",    "retire",   "admire",  "desire",  "inspire", "breathe", "judge",   "engage",
              "challenge", "purchase", "release", "promise", "advise", "surprise", "recognize", "organize",
              "realize", "criticize", "emphasize", "sacrifice", "rescue", "issue", "pursue", "struggle", "handle",
              "settle",  "trouble", "double",   "resemble", "tackle", "puzzle",  "cycle",   "circle",  "merge",
              "emerge",  "urge",    "pause",    "rule",    "store",   "cure",    "secure",  "ensure",  "assume",
              "consume", "resume",  "confuse",  "expose",  "oppose",  "propose", "suppose", "dose",    "gaze",
              "freeze",  "sneeze",  "squeeze",  "glance",  "advance", "enhance", "influence", "convince", "reverse",
              "sense",   "tense",   "license",  "promise", "choose",  "lose",    "prove",   "approve", "remove",
              "divide",  "guide",   "slide",    "hide",    "ride",    "pride",   "trade",   "fade",    "invade",
              "persuade", "evade",  "wave",     "behave",  "crave",   "shave",   "grieve",  "relieve", "retrieve",
              "solve",   "dissolve", "evolve",  "revolve", "starve",  "curve",   "reserve", "preserve", "conserve"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return stems;
}

bool is_vowel(QChar c) { return QStringLiteral("aeiou").contains(c.toLower()); }

// A short word ending in consonant, vowel, consonant doubles its last letter ("stop" → "stopped"),
// and so do longer ones stressed on that syllable.
bool doubles_last(const QString& w) {
    static const QSet<QString> stressed = {"infer", "prefer", "refer", "occur", "admit", "commit", "permit", "control",
                                           "regret", "transfer", "omit", "submit", "compel", "propel", "rebel", "equip",
                                           "patrol", "deter", "incur", "recur", "expel", "excel", "forbid", "begin", "forget", "upset"};
    if (stressed.contains(w)) return true;
    if (w.size() < 3 || w.size() > 5) return false;
    // "qu" is a consonant: "quit" → "quitting".
    const QString letters = w.startsWith(QLatin1String("qu")) ? QStringLiteral("q") + w.mid(2) : w;
    if (letters.size() < 3) return false;
    const QChar a = letters[letters.size() - 3], b = letters[letters.size() - 2], c = letters[letters.size() - 1];
    if (is_vowel(a) || !is_vowel(b) || is_vowel(c) || QStringLiteral("wxy").contains(c)) return false;
    int vowels = 0;
    for (const QChar ch : letters) vowels += is_vowel(ch) ? 1 : 0;
    return vowels == 1;
}

// "-s" as English spells it: "-es" after a hissing end, "-ies" for a consonant and "y".
QString with_s(const QString& w) {
    if (w.endsWith(QLatin1Char('s')) || w.endsWith(QLatin1Char('x')) || w.endsWith(QLatin1Char('z')) ||
        w.endsWith(QLatin1String("ch")) || w.endsWith(QLatin1String("sh")))
        return w + QStringLiteral("es");
    if (w.size() > 1 && w.endsWith(QLatin1Char('y')) && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("ies");
    return w + QStringLiteral("s");
}

QString third_person(const QString& w) {
    if (w == QLatin1String("be")) return QStringLiteral("is");
    if (w == QLatin1String("have")) return QStringLiteral("has");
    if (w == QLatin1String("go") || w == QLatin1String("do")) return w + QStringLiteral("es");
    return with_s(w);
}

QString regular_past(const QString& w) {
    if (w.endsWith(QLatin1Char('e'))) return w + QStringLiteral("d");
    if (w.size() > 1 && w.endsWith(QLatin1Char('y')) && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("ied");
    if (doubles_last(w)) return w + w.back() + QStringLiteral("ed");
    return w + QStringLiteral("ed");
}

QString gerund(const QString& w) {
    if (w == QLatin1String("be")) return QStringLiteral("being");
    if (w.endsWith(QLatin1String("ie"))) return w.chopped(2) + QStringLiteral("ying");
    if (w.endsWith(QLatin1Char('e')) && !w.endsWith(QLatin1String("ee")) && !w.endsWith(QLatin1String("ye")) &&
        !w.endsWith(QLatin1String("oe")) && w.size() > 2)
        return w.chopped(1) + QStringLiteral("ing");
    if (doubles_last(w)) return w + w.back() + QStringLiteral("ing");
    return w + QStringLiteral("ing");
}

QString plural(const QString& w) {
    for (const auto& p : kIrregularPlural)
        if (w == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    return with_s(w);
}

int syllables(const QString& w) {
    int n = 0;
    bool previous = false;
    for (const QChar c : w) {
        const bool v = is_vowel(c) || c == QLatin1Char('y');
        if (v && !previous) ++n;
        previous = v;
    }
    if (w.endsWith(QLatin1Char('e')) && n > 1) --n;
    return std::max(1, n);
}

QString compared(const QString& w, bool superlative) {
    for (const auto& a : kIrregularAdjectives)
        if (w == QLatin1String(a[0])) return QString::fromLatin1(superlative ? a[2] : a[1]);
    const QString tail = superlative ? QStringLiteral("est") : QStringLiteral("er");
    if (syllables(w) == 1 || (syllables(w) == 2 && w.endsWith(QLatin1Char('y')))) {
        if (w.endsWith(QLatin1Char('e'))) return w + tail.mid(1);
        if (w.endsWith(QLatin1Char('y')) && w.size() > 1 && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("i") + tail;
        if (doubles_last(w)) return w + w.back() + tail;
        return w + tail;
    }
    return (superlative ? QStringLiteral("most ") : QStringLiteral("more ")) + w;
}

QString verb_stem(const QString& stem) {
    // The stem left by "-ed" or "-ing": undouble, or put back a dropped "e".
    if (e_stems().contains(stem + QLatin1Char('e'))) return stem + QLatin1Char('e');
    if (stem.size() > 2 && stem.back() == stem[stem.size() - 2] && !is_vowel(stem.back()) &&
        !QStringLiteral("lsfz").contains(stem.back()))
        return stem.chopped(1);
    if (stem.endsWith(QLatin1String("at")) || stem.endsWith(QLatin1String("iz")) || stem.endsWith(QLatin1String("bl")) ||
        stem.endsWith(QLatin1String("pl")) || stem.endsWith(QLatin1String("gl")) || stem.endsWith(QLatin1String("tl")) ||
        stem.endsWith(QLatin1String("dl")) || stem.endsWith(QLatin1String("rg")) || stem.endsWith(QLatin1String("dg")) ||
        stem.endsWith(QLatin1String("uc")) || stem.endsWith(QLatin1String("iv")) || stem.endsWith(QLatin1String("ov")))
        return stem + QLatin1Char('e');
    return stem;
}

// The candidates a lexicon lookup tries for an inflected word, most likely first.
QStringList base_candidates(const QString& w, const QString& tag) {
    QStringList out;
    auto add = [&out](const QString& s) {
        if (!s.isEmpty() && !out.contains(s)) out << s;
    };
    if (tag == QLatin1String("VBD") || tag == QLatin1String("VBN")) {
        for (const Irregular& v : kIrregular)
            if (w == QLatin1String(v.past) || w == QLatin1String(v.participle)) add(QString::fromLatin1(v.base));
        if (w.endsWith(QLatin1String("ied"))) add(w.chopped(3) + QLatin1Char('y'));
        if (w.endsWith(QLatin1String("ed"))) {
            add(verb_stem(w.chopped(2)));
            add(w.chopped(1));
            add(w.chopped(2));
        }
    } else if (tag == QLatin1String("VBG")) {
        if (w.endsWith(QLatin1String("ying"))) add(w.chopped(4) + QStringLiteral("ie"));
        if (w.endsWith(QLatin1String("ing"))) {
            add(verb_stem(w.chopped(3)));
            add(w.chopped(3));
            add(w.chopped(3) + QLatin1Char('e'));
        }
    } else if (tag == QLatin1String("VBZ")) {
        if (w == QLatin1String("is")) add(QStringLiteral("be"));
        if (w == QLatin1String("has")) add(QStringLiteral("have"));
        if (w.endsWith(QLatin1String("ies"))) add(w.chopped(3) + QLatin1Char('y'));
        if (w.endsWith(QLatin1String("es"))) {
            const QString s = w.chopped(2);
            if (s.endsWith(QLatin1Char('s')) || s.endsWith(QLatin1Char('x')) || s.endsWith(QLatin1Char('z')) ||
                s.endsWith(QLatin1String("ch")) || s.endsWith(QLatin1String("sh")) || s.endsWith(QLatin1Char('o')))
                add(s);
        }
        if (w.endsWith(QLatin1Char('s'))) add(w.chopped(1));
    } else if (tag == QLatin1String("NNS") || tag == QLatin1String("NNPS")) {
        for (const auto& p : kIrregularPlural)
            if (w == QLatin1String(p[1])) add(QString::fromLatin1(p[0]));
        if (w.endsWith(QLatin1String("ies"))) add(w.chopped(3) + QLatin1Char('y'));
        if (w.endsWith(QLatin1String("ves"))) add(w.chopped(3) + QLatin1Char('f'));
        if (w.endsWith(QLatin1String("es"))) {
            const QString s = w.chopped(2);
            if (s.endsWith(QLatin1Char('s')) || s.endsWith(QLatin1Char('x')) || s.endsWith(QLatin1Char('z')) ||
                s.endsWith(QLatin1String("ch")) || s.endsWith(QLatin1String("sh")))
                add(s);
        }
        if (w.endsWith(QLatin1Char('s')) && !w.endsWith(QLatin1String("ss"))) add(w.chopped(1));
    } else if (tag == QLatin1String("JJR") || tag == QLatin1String("RBR") || tag == QLatin1String("JJS") ||
               tag == QLatin1String("RBS")) {
        const bool sup = tag.endsWith(QLatin1Char('S'));
        for (const auto& a : kIrregularAdjectives)
            if (w == QLatin1String(sup ? a[2] : a[1])) add(QString::fromLatin1(a[0]));
        const QString tail = sup ? QStringLiteral("est") : QStringLiteral("er");
        if (w.endsWith(tail)) {
            const QString s = w.chopped(tail.size());
            if (s.endsWith(QLatin1Char('i'))) add(s.chopped(1) + QLatin1Char('y'));
            if (s.size() > 2 && s.back() == s[s.size() - 2]) add(s.chopped(1));
            add(s + QLatin1Char('e'));
            add(s);
        }
    }
    add(w);
    return out;
}

}  // namespace

const std::vector<LexEntry>& lexicon() { return index().entries; }

const LexEntry* lookup(const QString& lemma, WordClass wc) {
    const Index& idx = index();
    const auto it = idx.by_word.constFind(lemma.toLower());
    if (it == idx.by_word.constEnd()) return nullptr;
    for (const int n : *it)
        if (wc == WordClass::Other || idx.entries[n].word_class == wc) return &idx.entries[n];
    return nullptr;
}

WordClass word_class_of(const QString& pos) {
    if (pos == QLatin1String("NOUN")) return WordClass::Noun;
    if (pos == QLatin1String("VERB") || pos == QLatin1String("AUX")) return WordClass::Verb;
    if (pos == QLatin1String("ADJ")) return WordClass::Adjective;
    if (pos == QLatin1String("ADV")) return WordClass::Adverb;
    return WordClass::Other;
}

Form form_of_tag(const QString& tag) {
    if (tag == QLatin1String("VBZ")) return Form::ThirdPerson;
    if (tag == QLatin1String("VBD")) return Form::Past;
    if (tag == QLatin1String("VBN")) return Form::Participle;
    if (tag == QLatin1String("VBG")) return Form::Gerund;
    if (tag == QLatin1String("NNS") || tag == QLatin1String("NNPS")) return Form::Plural;
    if (tag == QLatin1String("JJR") || tag == QLatin1String("RBR")) return Form::Comparative;
    if (tag == QLatin1String("JJS") || tag == QLatin1String("RBS")) return Form::Superlative;
    return Form::Base;
}

QString inflect(const QString& word, Form form, WordClass wc) {
    if (form == Form::Base || word.isEmpty()) return word;
    const qsizetype blank = word.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        // "take in" → "takes in"; a noun of several words inflects its last one.
        if (wc == WordClass::Noun) {
            const qsizetype last = word.lastIndexOf(QLatin1Char(' '));
            return word.left(last + 1) + inflect(word.mid(last + 1), form, wc);
        }
        if (form == Form::Comparative || form == Form::Superlative)
            return (form == Form::Comparative ? QStringLiteral("more ") : QStringLiteral("most ")) + word;
        return inflect(word.left(blank), form, wc) + word.mid(blank);
    }
    const QString w = word.toLower();
    switch (form) {
        case Form::ThirdPerson: return third_person(w);
        case Form::Past:
        case Form::Participle:
            for (const Irregular& v : kIrregular)
                if (w == QLatin1String(v.base)) return QString::fromLatin1(form == Form::Past ? v.past : v.participle);
            return regular_past(w);
        case Form::Gerund: return gerund(w);
        case Form::Plural: return plural(w);
        case Form::Comparative: return compared(w, false);
        case Form::Superlative: return compared(w, true);
        case Form::Base: break;
    }
    return w;
}

QString lemmatize(const QString& word, const QString& tag) {
    const QString w = word.toLower();
    const QStringList candidates = base_candidates(w, tag);
    const WordClass wc = tag.startsWith(QLatin1String("VB"))   ? WordClass::Verb
                         : tag.startsWith(QLatin1String("NN")) ? WordClass::Noun
                         : tag.startsWith(QLatin1String("JJ")) ? WordClass::Adjective
                         : tag.startsWith(QLatin1String("RB")) ? WordClass::Adverb
                                                               : WordClass::Other;
    for (const QString& c : candidates)
        if (lookup(c, wc)) return c;
    for (const QString& c : candidates)
        if (lookup(c)) return c;
    return candidates.isEmpty() ? w : candidates.front();
}

QString in_form_of(const QString& replacement, const QString& original, const QString& tag, WordClass wc) {
    QString out = inflect(replacement, form_of_tag(tag), wc);
    // A replacement in the base form keeps its own spelling when the original is uninflected.
    if (!original.isEmpty() && original.front().isUpper()) out = capitalized(out);
    return out;
}

const std::vector<ConnectiveGroup>& connective_groups() {
    static const std::vector<ConnectiveGroup> groups = {
        {QStringLiteral("역접"), {QStringLiteral("However"), QStringLiteral("Nevertheless"), QStringLiteral("Nonetheless"),
                                 QStringLiteral("Still"), QStringLiteral("Even so")}},
        {QStringLiteral("대조"), {QStringLiteral("In contrast"), QStringLiteral("On the other hand"),
                                 QStringLiteral("By contrast"), QStringLiteral("Conversely")}},
        {QStringLiteral("결과"), {QStringLiteral("Therefore"), QStringLiteral("Thus"), QStringLiteral("As a result"),
                                 QStringLiteral("Consequently"), QStringLiteral("Hence"), QStringLiteral("Accordingly")}},
        {QStringLiteral("첨가"), {QStringLiteral("In addition"), QStringLiteral("Moreover"), QStringLiteral("Furthermore"),
                                 QStringLiteral("Besides"), QStringLiteral("Additionally")}},
        {QStringLiteral("예시"), {QStringLiteral("For example"), QStringLiteral("For instance")}},
        {QStringLiteral("유사"), {QStringLiteral("Similarly"), QStringLiteral("Likewise"), QStringLiteral("In the same way")}},
        {QStringLiteral("강조"), {QStringLiteral("In fact"), QStringLiteral("Indeed"), QStringLiteral("Actually")}},
        {QStringLiteral("환언"), {QStringLiteral("In other words"), QStringLiteral("That is"), QStringLiteral("In short"),
                                 QStringLiteral("In sum")}},
        {QStringLiteral("대안"), {QStringLiteral("Instead"), QStringLiteral("Rather")}},
        {QStringLiteral("시간"), {QStringLiteral("Meanwhile"), QStringLiteral("At the same time"), QStringLiteral("Later"),
                                 QStringLiteral("Eventually")}},
        {QStringLiteral("조건"), {QStringLiteral("Otherwise"), QStringLiteral("If not")}},
    };
    return groups;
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
              "beneath", "throughout", "despite", "except", "past", "onto", "amid"})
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

}  // namespace sorvik::dev::items
