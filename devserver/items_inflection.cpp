// The server's own inflection: the irregular forms of its tables, the regular rules, and WordNet's
// lists of irregular forms to tell where the rules would make a form English does not have.
#include "devserver/items_lexicon.h"

#include "devserver/wordnet.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace sorvik::dev::items {

namespace {

// Builds the inflected forms of English words and finds the base of an inflected one. inflected
// sends a word, or the inflecting word of a phrase, to one_word, which asks the tables, then the
// spelling rules, and returns nothing where WordNet lists only other forms; inflect fills that gap
// with the plain rule. lemmatize goes the other way, by WordNet and then by plain_candidates.
// in_form_of fits a replacement into the place of a tagged word. The tables are compared by exact
// lower-case spelling, so words are lowered before they get there.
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
    {"awake", "awoke", "awoken"},   {"bet", "bet", "bet"},          {"bid", "bid", "bid"},
    {"broadcast", "broadcast", "broadcast"}, {"burst", "burst", "burst"}, {"cast", "cast", "cast"},
    {"cling", "clung", "clung"},    {"creep", "crept", "crept"},    {"flee", "fled", "fled"},
    {"fling", "flung", "flung"},    {"forecast", "forecast", "forecast"}, {"grind", "ground", "ground"},
    {"kneel", "knelt", "knelt"},    {"mistake", "mistook", "mistaken"}, {"overtake", "overtook", "overtaken"},
    {"shed", "shed", "shed"},       {"slide", "slid", "slid"},      {"sow", "sowed", "sown"},
    {"spring", "sprang", "sprung"}, {"sting", "stung", "stung"},    {"stride", "strode", "stridden"},
    {"strive", "strove", "striven"}, {"swear", "swore", "sworn"},   {"swell", "swelled", "swollen"},
    {"thrust", "thrust", "thrust"}, {"tread", "trod", "trodden"},   {"undertake", "undertook", "undertaken"},
    {"uphold", "upheld", "upheld"}, {"weave", "wove", "woven"},     {"withstand", "withstood", "withstood"},
    {"oversee", "oversaw", "overseen"}, {"overhear", "overheard", "overheard"}, {"rebuild", "rebuilt", "rebuilt"},
    {"rewrite", "rewrote", "rewritten"}, {"outgrow", "outgrew", "outgrown"}, {"overthrow", "overthrew", "overthrown"},
    {"foretell", "foretold", "foretold"}, {"forsake", "forsook", "forsaken"}, {"seek", "sought", "sought"},
    {"sew", "sewed", "sewn"},       {"shoot", "shot", "shot"},      {"slay", "slew", "slain"},
    {"spit", "spat", "spat"},       {"stink", "stank", "stunk"},    {"wring", "wrung", "wrung"},
    {"leap", "leapt", "leapt"},     {"dream", "dreamed", "dreamed"}, {"burn", "burned", "burned"},
    {"spill", "spilled", "spilled"}, {"spell", "spelled", "spelled"}, {"smell", "smelled", "smelled"},
    {"dwell", "dwelt", "dwelt"},    {"wed", "wed", "wed"},          {"wet", "wet", "wet"},
    {"fit", "fit", "fit"},          {"rid", "rid", "rid"},          {"spit", "spat", "spat"},
    {"stand", "stood", "stood"},    {"outdo", "outdid", "outdone"}, {"undo", "undid", "undone"},
    {"redo", "redid", "redone"},    {"misunderstand", "misunderstood", "misunderstood"}, {"overdo", "overdid", "overdone"},
};

// Read in both directions, singular to plural and back. Rows with two equal words, such as
// "sheep", look idle but stop the rule from adding an ending to them.
const char* const kIrregularPlural[][2] = {
    {"child", "children"}, {"person", "people"}, {"man", "men"},       {"woman", "women"},   {"foot", "feet"},
    {"tooth", "teeth"},    {"mouse", "mice"},    {"leaf", "leaves"},   {"life", "lives"},    {"knife", "knives"},
    {"wife", "wives"},     {"half", "halves"},   {"shelf", "shelves"}, {"self", "selves"},   {"wolf", "wolves"},
    {"thief", "thieves"},  {"crisis", "crises"}, {"analysis", "analyses"}, {"phenomenon", "phenomena"},
    {"criterion", "criteria"}, {"datum", "data"}, {"medium", "media"}, {"species", "species"}, {"fish", "fish"},
    {"sheep", "sheep"},    {"deer", "deer"},
};

// Base, comparative, superlative. Going back from "better" finds both "good" and "well", in row
// order, so the earlier row is the preferred guess. Adverbs share the table with adjectives.
const char* const kIrregularAdjectives[][3] = {
    {"good", "better", "best"}, {"bad", "worse", "worst"}, {"far", "farther", "farthest"},
    {"little", "less", "least"}, {"many", "more", "most"}, {"much", "more", "most"}, {"well", "better", "best"},
    {"ill", "worse", "worst"},  {"badly", "worse", "worst"},
};

// "y" is not a vowel here; syllables adds it for itself.
bool is_vowel(QChar c) { return QStringLiteral("aeiou").contains(c.toLower()); }

// A short word ending in consonant, vowel, consonant doubles its last letter ("stop" → "stopped"),
// and so do longer ones stressed on that syllable.
bool doubles_last(const QString& w) {
    // These words would fail the length or vowel tests below, so they are settled first: "prefer"
    // gives "preferred", while "offer" goes on and is not doubled.
    static const QSet<QString> stressed = {"infer", "prefer", "refer", "occur", "admit", "commit", "permit", "control",
                                           "regret", "transfer", "omit", "submit", "compel", "propel", "rebel", "equip",
                                           "patrol", "deter", "incur", "recur", "expel", "excel", "forbid", "begin", "forget", "upset"};
    if (stressed.contains(w)) return true;
    if (w.size() < 3 || w.size() > 5) return false;
    // "qu" is a consonant: "quit" → "quitting".
    const QString letters = w.startsWith(QLatin1String("qu")) ? QStringLiteral("q") + w.mid(2) : w;
    // Dropping the "u" can shorten a three-letter word to two letters, and the index three from
    // the end would then be negative.
    if (letters.size() < 3) return false;
    const QChar a = letters[letters.size() - 3], b = letters[letters.size() - 2], c = letters[letters.size() - 1];
    // The last three letters must be consonant, vowel, consonant. A final "w", "x" or "y" is not
    // doubled: "fix" gives "fixed".
    if (is_vowel(a) || !is_vowel(b) || is_vowel(c) || QStringLiteral("wxy").contains(c)) return false;
    int vowels = 0;
    for (const QChar ch : letters) vowels += is_vowel(ch) ? 1 : 0;
    // A single vowel stands for a single syllable: "plan" has one and gives "planned", "open" has
    // two and gives "opened".
    return vowels == 1;
}

// "-s" as English spells it: "-es" after a hissing end, "-ies" for a consonant and "y".
QString with_s(const QString& w) {
    if (w.endsWith(QLatin1Char('s')) || w.endsWith(QLatin1Char('x')) || w.endsWith(QLatin1Char('z')) ||
        w.endsWith(QLatin1String("ch")) || w.endsWith(QLatin1String("sh")))
        return w + QStringLiteral("es");
    // The size test guards the look at the letter before "y": "city" gives "cities", "day" keeps
    // its "y".
    if (w.size() > 1 && w.endsWith(QLatin1Char('y')) && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("ies");
    return w + QStringLiteral("s");
}

QString third_person(const QString& w) {
    if (w == QLatin1String("be")) return QStringLiteral("is");
    if (w == QLatin1String("have")) return QStringLiteral("has");
    // with_s has no rule for a final "o" and would give "gos".
    if (w == QLatin1String("go") || w == QLatin1String("do")) return w + QStringLiteral("es");
    return with_s(w);
}

// The final "e" is tested first, so "tie" gives "tied"; then "try" gives "tried", "stop" gives
// "stopped", and "play" falls through to the plain ending.
QString regular_past(const QString& w) {
    if (w.endsWith(QLatin1Char('e'))) return w + QStringLiteral("d");
    if (w.size() > 1 && w.endsWith(QLatin1Char('y')) && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("ied");
    if (doubles_last(w)) return w + w.back() + QStringLiteral("ed");
    return w + QStringLiteral("ed");
}

QString gerund(const QString& w) {
    if (w == QLatin1String("be")) return QStringLiteral("being");
    // Must come before the rule for a final "e", which would turn "lie" into "liing".
    if (w.endsWith(QLatin1String("ie"))) return w.chopped(2) + QStringLiteral("ying");
    // The "e" is kept after "e", "y" and "o", as in "seeing", "dyeing" and "shoeing", and dropped
    // otherwise: "make" gives "making".
    if (w.endsWith(QLatin1Char('e')) && !w.endsWith(QLatin1String("ee")) && !w.endsWith(QLatin1String("ye")) &&
        !w.endsWith(QLatin1String("oe")) && w.size() > 2)
        return w.chopped(1) + QStringLiteral("ing");
    if (doubles_last(w)) return w + w.back() + QStringLiteral("ing");
    return w + QStringLiteral("ing");
}

// Returns a pointer into the static table, good for the whole run, or null. Some verbs stand there
// twice with the same forms, so taking the first match loses nothing.
const Irregular* irregular_verb(const QString& w) {
    for (const Irregular& v : kIrregular)
        if (w == QLatin1String(v.base)) return &v;
    return nullptr;
}

// An empty string means that the table has no row, not that the word has no plural.
QString irregular_plural(const QString& w) {
    for (const auto& p : kIrregularPlural)
        if (w == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    return {};
}

}  // namespace

// A plural equal to its singular comes back as itself ("deer"); an empty string means the word is
// not in the table.
QString irregular_singular(const QString& plural) {
    const QString w = plural.toLower();
    for (const auto& p : kIrregularPlural)
        if (w == QLatin1String(p[1])) return QString::fromLatin1(p[0]);
    return {};
}

namespace {

// Nouns of a mass or a collection that English never puts in the plural; WordNet keeps them in
// one synset with count nouns ("foliage" beside "leaf"), so a plural place would make a form.
bool uncountable(const QString& w) {
    static const QSet<QString> mass = {
        "advice",    "baggage",  "cattle",   "clothing",  "equipment", "evidence",  "foliage",  "furniture", "garbage",
        "hardware",  "homework", "housework", "information", "jewellery", "jewelry", "knowledge", "leafage",  "livestock",
        "luggage",   "machinery", "merchandise", "mud",    "news",      "poultry",  "rubbish",  "scenery",  "software",
        "traffic",   "vegetation", "wildlife", "wealth",   "courage",   "patience", "progress", "happiness",
        "greenery",  "underbrush", "shrubbery", "offspring", "produce",  "stuff",    "music",    "luck"};
    return mass.contains(w);
}

// Counts runs of vowels, with "y" as one, and takes off a final "e": "large" has two runs and
// comes to 1, "happy" to 2. "simple" loses its "e" too, so it counts 1 and gets the short ending
// in compared. A word without vowels counts 1.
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
    // Two syllables ending in "-y" or "-ow" take the ending too ("happier", "narrower", "shallower").
    if (syllables(w) == 1 || (syllables(w) == 2 && (w.endsWith(QLatin1Char('y')) || w.endsWith(QLatin1String("ow"))))) {
        // Only "r" or "st" is added, since the "e" is there already: "large" gives "larger".
        if (w.endsWith(QLatin1Char('e'))) return w + tail.mid(1);
        // The "y" turns to "i" only after a consonant: "happier", but "greyer".
        if (w.endsWith(QLatin1Char('y')) && w.size() > 1 && !is_vowel(w[w.size() - 2])) return w.chopped(1) + QStringLiteral("i") + tail;
        if (doubles_last(w)) return w + w.back() + tail;
        return w + tail;
    }
    // Longer words take a separate word: "useful" counts three runs of vowels and gives "more
    // useful". one_word and in_form_of later look for the blank this puts in the result.
    return (superlative ? QStringLiteral("most ") : QStringLiteral("more ")) + w;
}

// Lets one_word keep the table's forms even where WordNet lists others.
bool own_irregular_adjective(const QString& w) {
    for (const auto& a : kIrregularAdjectives)
        if (w == QLatin1String(a[0])) return true;
    return false;
}


// The irregular forms WordNet lists for a base form (empty without the database).
QStringList listed_forms(const QString& w, WordClass wc) {
    // A missing database and a word with no listed forms look the same to one_word, which takes
    // both as no objection to the rule's form.
    const wordnet::Database* db = wordnet::Database::shared();
    return db ? db->irregular_forms(w, wordnet_pos(wc)) : QStringList();
}

// One word in a form, or nothing where the rules would make a form English does not have.
std::optional<QString> one_word(const QString& w, Form form, WordClass wc) {
    const QStringList listed = listed_forms(w, wc);
    switch (form) {
        case Form::Base: return w;
        case Form::ThirdPerson: return third_person(w);
        case Form::Past:
        case Form::Participle: {
            // The table goes before WordNet, whose plain list of forms does not say which is the
            // past and which the participle.
            if (const Irregular* v = irregular_verb(w)) return QString::fromLatin1(form == Form::Past ? v->past : v->participle);
            const QString regular = regular_past(w);
            // "bring" is listed with "brought": a verb the table lacks whose forms are listed apart
            // from the rule's keeps its place.
            if (!listed.isEmpty() && !listed.contains(regular)) return std::nullopt;
            return regular;
        }
        case Form::Gerund: {
            const QString regular = gerund(w);
            // The list can mix past forms with "-ing" forms, and a past form says nothing against
            // the rule's gerund, so the "-ing" ones are picked out first.
            QStringList listed_ing;
            for (const QString& f : listed)
                if (f.endsWith(QLatin1String("ing"))) listed_ing << f;
            if (listed_ing.isEmpty() || listed_ing.contains(regular)) return regular;
            // A single other "-ing" form replaces the rule's; with two or more there is no ground
            // for choosing, so nothing is returned.
            return listed_ing.size() == 1 ? std::optional<QString>(listed_ing.front()) : std::nullopt;
        }
        case Form::Plural: {
            const QString own = irregular_plural(w);
            if (!own.isEmpty()) return own;
            // Stands after the table, so that its rows win, and before the rule, which would make
            // "furnitures".
            if (uncountable(w)) return std::nullopt;
            const QString regular = with_s(w);
            if (listed.isEmpty() || listed.contains(regular)) return regular;
            return std::nullopt;
        }
        case Form::Comparative:
        case Form::Superlative: {
            const QString regular = compared(w, form == Form::Superlative);
            // A form built with "more" or "most" is no irregular spelling, so a list that lacks it
            // proves nothing against it.
            if (own_irregular_adjective(w) || listed.isEmpty() || listed.contains(regular) || regular.contains(QLatin1Char(' ')))
                return regular;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The candidates of a base form when WordNet has none: the regular endings taken off.
QStringList plain_candidates(const QString& w, const QString& tag) {
    // Order is preference: lemmatize takes the first candidate that held_word accepts, or failing
    // that the first of all. add drops repeats and empty strings, and the word itself goes in
    // last, so a non-empty word has at least one candidate.
    QStringList out;
    auto add = [&out](const QString& s) {
        if (!s.isEmpty() && !out.contains(s)) out << s;
    };
    if (tag == QLatin1String("VBD") || tag == QLatin1String("VBN")) {
        for (const Irregular& v : kIrregular)
            if (w == QLatin1String(v.past) || w == QLatin1String(v.participle)) add(QString::fromLatin1(v.base));
        // "tried" gives "try" here and then "tri" from the next line; the better guess has to go
        // in first.
        if (w.endsWith(QLatin1String("ied"))) add(w.chopped(3) + QLatin1Char('y'));
        if (w.endsWith(QLatin1String("ed"))) add(w.chopped(2));
    } else if (tag == QLatin1String("VBG")) {
        if (w.endsWith(QLatin1String("ing"))) add(w.chopped(3));
    } else if (tag == QLatin1String("VBZ") || tag == QLatin1String("NNS") || tag == QLatin1String("NNPS")) {
        // VBZ shares this branch with the plurals, so "lives" offers "life", "live" and "lives",
        // and the word class given to held_word has to part them.
        for (const auto& p : kIrregularPlural)
            if (w == QLatin1String(p[1])) add(QString::fromLatin1(p[0]));
        if (w.endsWith(QLatin1String("ies"))) add(w.chopped(3) + QLatin1Char('y'));
        // "boxes" offers "box" here and then "boxe" from the plain "-s", so the longer ending is
        // tried first.
        if (w.endsWith(QLatin1String("sses")) || w.endsWith(QLatin1String("ches")) || w.endsWith(QLatin1String("shes")) ||
            w.endsWith(QLatin1String("xes")))
            add(w.chopped(2));
        if (w.endsWith(QLatin1Char('s')) && !w.endsWith(QLatin1String("ss"))) add(w.chopped(1));
    } else if (tag == QLatin1String("JJR") || tag == QLatin1String("JJS") || tag == QLatin1String("RBR") || tag == QLatin1String("RBS")) {
        const bool sup = tag.endsWith(QLatin1Char('S'));
        for (const auto& a : kIrregularAdjectives)
            if (w == QLatin1String(sup ? a[2] : a[1])) add(QString::fromLatin1(a[0]));
    }
    add(w);
    return out;
}

// Goes by prefix, so VB, VBD and VBZ are one class. A tag such as MD gives Other, and lemmatize
// then does not ask WordNet for base forms.
WordClass class_of_tag(const QString& tag) {
    if (tag.startsWith(QLatin1String("VB"))) return WordClass::Verb;
    if (tag.startsWith(QLatin1String("NN"))) return WordClass::Noun;
    if (tag.startsWith(QLatin1String("JJ"))) return WordClass::Adjective;
    if (tag.startsWith(QLatin1String("RB"))) return WordClass::Adverb;
    return WordClass::Other;
}

}  // namespace

// A tag with no ending of its own, such as VB, VBP or NN, and an unknown tag both give Base, which
// leaves a word as it is.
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

std::optional<QString> inflected(const QString& word, Form form, WordClass wc) {
    // The base form comes back with its capitals; every other form comes back in lower case.
    if (form == Form::Base || word.isEmpty()) return word;
    const QString w = word.toLower();
    const qsizetype blank = w.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        // "take in" → "takes in"; a noun of several words inflects its last one.
        if (wc == WordClass::Noun) {
            // For "traffic light" the last blank is at 7: "light", from 8 on, becomes "lights" and
            // is joined to the first 8 characters, blank included.
            const qsizetype last = w.lastIndexOf(QLatin1Char(' '));
            const auto tail = one_word(w.mid(last + 1), form, wc);
            return tail ? std::optional<QString>(w.left(last + 1) + *tail) : std::nullopt;
        }
        if (form == Form::Comparative || form == Form::Superlative)
            return (form == Form::Comparative ? QStringLiteral("more ") : QStringLiteral("most ")) + w;
        // Any other phrase inflects its first word: "take in" splits at 4, and the past is "took"
        // plus " in".
        const auto head = one_word(w.left(blank), form, wc);
        return head ? std::optional<QString>(*head + w.mid(blank)) : std::nullopt;
    }
    return one_word(w, form, wc);
}

QString inflect(const QString& word, Form form, WordClass wc) {
    // Where inflected declines, the bare rules below answer, so the caller gets a string in any
    // case: "furniture" in the plural comes out as "furnitures". A caller that needs a form
    // English really has must use inflected and handle its refusal.
    if (const auto out = inflected(word, form, wc)) return *out;
    const QString w = word.toLower();
    switch (form) {
        case Form::ThirdPerson: return third_person(w);
        case Form::Past:
        case Form::Participle: return regular_past(w);
        case Form::Gerund: return gerund(w);
        case Form::Plural: return with_s(w);
        case Form::Comparative: return compared(w, false);
        case Form::Superlative: return compared(w, true);
        case Form::Base: break;
    }
    return w;
}

QString lemmatize(const QString& word, const QString& tag) {
    const QString w = word.toLower();
    const WordClass wc = class_of_tag(tag);
    if (wc != WordClass::Other) {
        if (const wordnet::Database* db = wordnet::Database::shared()) {
            const QStringList bases = db->base_forms(w, wordnet_pos(wc));
            // With an uninflected tag WordNet's first base is taken as it is, without asking
            // held_word.
            if (form_of_tag(tag) == Form::Base) {
                if (!bases.isEmpty()) return bases.front();
            } else {
                // An inflected tag asks for a base other than the word ("leaves" → "leaf"), one of the
                // list first; a word the list holds as it stands ("data") stays.
                for (const QString& b : bases)
                    if (b != w && held_word(b, wc)) return b;
                if (bases.contains(w) && held_word(w, wc)) return w;
                for (const QString& b : bases)
                    if (b != w) return b;
                // Reached with a filled list only when each base is the word itself and held_word
                // refused it.
                if (!bases.isEmpty()) return bases.front();
            }
        }
    }
    // Comes into play without the database, for class Other, or when WordNet gives no base.
    const QStringList candidates = plain_candidates(w, tag);
    for (const QString& c : candidates)
        if (held_word(c, wc)) return c;
    // With no candidate held, the first guess by spelling is returned, so a result is no proof
    // that such a base exists.
    return candidates.front();
}

namespace {
// "pay" for "wages": a noun that is mostly used as a verb is seldom counted ("the pays of
// neighbors"); its plural is left alone.
bool mostly_a_verb(const QString& word) {
    const wordnet::Database* db = wordnet::Database::shared();
    // A phrase or a missing database gives no evidence, and the plural is then not held back.
    if (!db || word.contains(QLatin1Char(' '))) return false;
    // Reads the word's count in the first listed synset only: -1 with no sense of that class, 0
    // where the word is not found in the synset.
    auto first_count = [&](wordnet::Pos pos) {
        const QList<qint64> offsets = db->sense_offsets(word, pos);
        if (offsets.isEmpty()) return -1;
        const auto s = db->synset(pos, offsets.front());
        const int i = s ? s->word_index(word) : -1;
        return i < 0 ? 0 : s->words[i].tag_count;
    };
    const int verb = first_count(wordnet::Pos::Verb);
    // The verb must count more than twice the noun: 5 against 2 passes, 4 against 2 does not. With
    // no noun sense the product is -2, so verb > 0 is needed to refuse a verb whose own count is
    // 0.
    return verb > 0 && verb > 2 * first_count(wordnet::Pos::Noun);
}
}  // namespace

std::optional<QString> in_form_of(const QString& replacement, const QString& original, const QString& tag, WordClass wc) {
    const Form form = form_of_tag(tag);
    // A word that is a plural already ("people", "children") stands for a plural as it is.
    const bool plural_already =
        form == Form::Plural && std::any_of(std::begin(kIrregularPlural), std::end(kIrregularPlural), [&](const auto& p) {
            // Spares "children" a second plural ending. Rows with equal words are left out;
            // "sheep" goes through inflected and comes out unchanged.
            return replacement.compare(QLatin1String(p[1]), Qt::CaseInsensitive) == 0 && QLatin1String(p[0]) != QLatin1String(p[1]);
        });
    std::optional<QString> out = plural_already ? std::optional<QString>(replacement) : inflected(replacement, form, wc);
    if (!out) return std::nullopt;
    // "wiser" is one word: a replacement that only has "more …" would give itself away.
    if ((form == Form::Comparative || form == Form::Superlative) && !original.contains(QLatin1Char(' ')) &&
        out->contains(QLatin1Char(' ')) && !replacement.contains(QLatin1Char(' ')))
        return std::nullopt;
    if (form == Form::Plural && mostly_a_verb(replacement)) return std::nullopt;
    // Only the first letter follows the original; the test for an empty original guards front().
    if (!original.isEmpty() && original.front().isUpper()) *out = out->left(1).toUpper() + out->mid(1);
    return out;
}

}  // namespace sorvik::dev::items
