// The word groups a blank may take and the form each has, so that a blank's choices all fit its
// gap's grammar and only their sense tells them apart (items_phrase_parts.h).
#include "devserver/items_phrase_parts.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>

#include <QSet>

#include <optional>

namespace sorvik::dev::items {

namespace {

bool tag_is(const Token& t, std::initializer_list<const char*> tags) {
    for (const char* x : tags)
        if (t.tag == QLatin1String(x)) return true;
    return false;
}
bool noun(const Token& t) { return t.tag.startsWith(QLatin1String("NN")); }
bool finite(const Token& t) { return tag_is(t, {"VBZ", "VBP", "VBD", "MD"}); }
bool determiner(const Token& t) { return tag_is(t, {"DT", "PDT", "PRP$", "POS", "CD"}); }
bool auxiliary(const Token& t) {
    static const QSet<QString> verbs = {"be", "have", "do"};
    return t.tag == QLatin1String("MD") || verbs.contains(t.lemma.toLower());
}

// A word that opens a clause of its own inside a group ("remember very little of what they saw",
// "to notice how people greet each other", "rise into the sky and turn towards the south").
bool opens_clause(const Token& t) {
    static const QSet<QString> subordinators = {"because", "if", "when", "although", "though", "while", "since", "until",
                                                "unless", "as", "than", "whether", "once", "before", "after", "that"};
    return tag_is(t, {"CC", "WDT", "WP", "WP$", "WRB"}) || t.text == QLatin1String(";") || t.text == QLatin1String(":") ||
           subordinators.contains(t.lower);
}

// The first token of the noun phrase that ends at `end`: its nouns, adjectives and determiner.
int phrase_start(const QList<Token>& k, int end) {
    int i = end;
    while (i > 0 && (noun(k[i - 1]) || k[i - 1].tag.startsWith(QLatin1String("JJ")))) --i;
    return i > 0 && determiner(k[i - 1]) ? i - 1 : i;
}

// Whether the subject before the verb at `verb` opens a clause whose object is taken out before
// it: "what people tend to describe", "pieces they already knew", "the cranes the boxes needed",
// "minerals, which crops need". A group of such a clause lacks its object.
bool object_taken_out(const QList<Token>& k, int verb) {
    int i = verb - 1;
    while (i >= 0 && (tag_is(k[i], {"RB", "MD"}) || (auxiliary(k[i]) && k[i].tag.startsWith(QLatin1String("VB"))))) --i;
    if (i < 0) return false;
    int subject;
    if (tag_is(k[i], {"PRP"})) subject = i;
    else if (noun(k[i])) subject = phrase_start(k, i);
    else return false;
    if (subject == 0) return false;
    const Token& before = k[subject - 1];
    if (tag_is(before, {"WP", "WDT"})) return true;
    // "how fair a wait feels", "how long they wait": the clause lacks what "how" asks of.
    if (subject >= 2 && tag_is(before, {"JJ", "RB"}) && k[subject - 2].tag == QLatin1String("WRB")) return true;
    // "that" after a noun is a relative pronoun; after a verb it opens what is said ("worry that a
    // second language would …").
    if (before.lower == QLatin1String("that")) return subject >= 2 && noun(k[subject - 2]);
    return noun(before);
}

// Whether a group's last word leaves its phrase cut: "loses very | little", "measured not | by",
// "stay | green", "tell they".
bool cut_at_end(const QList<Token>& k, int last) {
    const Token& end = k[last];
    static const QSet<QString> subjects = {"i", "we", "they", "he", "she"};
    if (end.lower == QLatin1String("not") || end.lower == QLatin1String("never") || subjects.contains(end.lower)) return true;
    if (last + 1 >= k.size()) return false;
    const Token& next = k[last + 1];
    // The subject of the clause that follows ("takes heat from the air as it | dries"), a noun
    // whose clause follows it ("put goods into steel boxes | that could be lifted …").
    if (end.tag == QLatin1String("PRP") && (finite(next) || next.tag.startsWith(QLatin1String("VB")))) return true;
    if (noun(end) && (tag_is(next, {"WDT", "WP"}) || next.lower == QLatin1String("that"))) return true;
    // A verb whose object is a clause ("to judge | which way is west").
    if (end.tag.startsWith(QLatin1String("VB")) && (tag_is(next, {"WDT", "WP", "WRB"}) || next.lower == QLatin1String("whether")))
        return true;
    // One place of a list set off by commas ("left lying on pavements | , in rivers and …"), one
    // adjective of two ("into dark | , fertile soil").
    if (next.text == QLatin1String(",") && last + 2 < k.size()) {
        const Token& after = k[last + 2];
        if ((after.tag == QLatin1String("IN") && !opens_clause(after)) || (end.tag.startsWith(QLatin1String("JJ")) && after.tag.startsWith(QLatin1String("JJ"))))
            return true;
    }
    if (next.pos == QLatin1String("PUNCT") || opens_clause(next)) return false;
    // An adverb or adjective whose word it qualifies follows.
    if (tag_is(end, {"RB", "RBR", "JJ", "JJR"}))
        return tag_is(next, {"JJ", "JJR", "JJS", "RB", "RBR", "DT", "CD", "IN"}) || noun(next);
    // A verb whose complement, object or infinitive follows ("began | to lift").
    if (end.tag.startsWith(QLatin1String("VB"))) return !tag_is(next, {"IN"});
    // "made it possible for ordinary shops | to sell …": the "for" of an adjective takes its "to".
    if (noun(end) && next.tag == QLatin1String("TO"))
        for (int i = last - 1; i > 0; --i) {
            if (k[i].lower == QLatin1String("for") && k[i - 1].tag.startsWith(QLatin1String("JJ"))) return true;
            if (k[i].tag.startsWith(QLatin1String("VB")) || k[i].pos == QLatin1String("PUNCT")) break;
        }
    // A second object or its complement ("gives the child | a book", "make it | one of …").
    return (noun(end) || end.tag == QLatin1String("PRP")) && determiner(next);
}

// Whether the verb at `i` of a group opening at `first` is the verb of another clause: a finite
// verb, or one the tagger read as a bare form or a participle where no verb chain leads to it
// ("Studies that followed such children for longer | tell …", "those who apologised easily | stayed …").
bool second_clause_verb(const QList<Token>& k, int first, int i) {
    const Token& t = k[i];
    if (finite(t)) return true;
    int prev = i - 1;
    while (prev > first && k[prev].tag.startsWith(QLatin1String("RB"))) --prev;
    const Token& before = k[prev];
    if (t.tag == QLatin1String("VB")) {
        if (tag_is(before, {"TO", "MD"}) || before.tag.startsWith(QLatin1String("VB"))) return false;
        // "let riders end a trip", "help the plants grow".
        static const QSet<QString> bare_infinitive = {"let", "make", "help", "see", "watch", "hear", "have", "feel", "notice"};
        for (int m = first; m < i; ++m)
            if (k[m].tag.startsWith(QLatin1String("VB")) && bare_infinitive.contains(k[m].lemma.toLower())) return false;
        return true;
    }
    if (t.tag == QLatin1String("VBN")) return before.tag.startsWith(QLatin1String("VB")) && !auxiliary(before) && prev != i - 1;
    return false;
}

// Whether a group holds one half of "not … but …" or "as … as …" ("measured not by the number of
// places | but by …", "they wait | but whether the wait seems fair", "seeing as many famous places
// | as possible").
bool half_of_a_pair(const QList<Token>& k, int first, int last) {
    auto within = [&k](int from, int to, const char* word) {
        for (int i = from; i <= to; ++i)
            if (k[i].lower == QLatin1String(word)) return true;
        return false;
    };
    int end = last;
    while (end + 1 < k.size() && k[end + 1].text != QLatin1String(".") && k[end + 1].text != QLatin1String(";")) ++end;
    int start = first;
    while (start > 0 && k[start - 1].text != QLatin1String(";")) --start;
    if (within(first, last, "not") && !within(first, last, "but") && last < end && within(last + 1, end, "but")) return true;
    if (within(first, last, "but") && !within(first, last, "not") && first > start && within(start, first - 1, "not")) return true;
    auto opens_as = [&k](int i) {
        return k[i].lower == QLatin1String("as") && i + 1 < k.size() &&
               (k[i + 1].tag.startsWith(QLatin1String("JJ")) || k[i + 1].tag.startsWith(QLatin1String("RB")));
    };
    for (int i = first; i <= last; ++i)
        if (opens_as(i) && !within(i + 2, last, "as") && last < end && within(last + 1, end, "as")) return true;
    // "as much effort on how a wait feels | as on how long it lasts".
    for (int i = start; i + 1 < first; ++i)
        if (k[i].lower == QLatin1String("as") && (k[i + 1].tag.startsWith(QLatin1String("JJ")) || k[i + 1].tag.startsWith(QLatin1String("RB"))) &&
            within(first + 1, last, "as"))
            return true;
    return false;
}

// Whether a verb group holds one clause: a second verb stands in it only after a word that opens
// its clause and the finite verb that clause needs ("remember very little of what they saw", not
// "realized that in trying to please everyone"), as a verb "and" joins to the first without a
// subject of its own (not "rises and car accidents among young drivers fell"), or as the verb of
// a clause that follows its noun ("the number of places we visit"); and the sentence's main verb
// is not inside it after a clause that tells which (not "walks for twenty minutes every day burns").
bool one_clause(const Sentence& s, int first, int last) {
    const QList<Token>& k = s.tokens;
    static const QSet<QString> take_no_verb = {"than", "as", "before", "after", "since", "until", "once"};
    int opener = -1;          // the last word that opened a clause inside the group
    bool opener_needs_verb = false;
    for (int i = first + 1; i <= last; ++i) {
        const Token& t = k[i];
        // "before lunch", "after school": a preposition, unless a subject follows ("before they set out").
        const bool preposition = take_no_verb.contains(t.lower) && !(i + 1 <= last && k[i + 1].tag == QLatin1String("PRP"));
        if (opens_clause(t) && !preposition) {
            opener = i;
            // "that" the tagger calls a determiner opens a clause only if a verb follows it
            // ("believe that talent alone decides", not "stores that water").
            opener_needs_verb = t.tag != QLatin1String("CC") && t.tag != QLatin1String("DT") && !take_no_verb.contains(t.lower) &&
                                !(i + 1 <= last && k[i + 1].tag == QLatin1String("TO"));
            continue;
        }
        if (!t.tag.startsWith(QLatin1String("VB")) && t.tag != QLatin1String("MD")) continue;
        if (opener >= 0 && k[opener].tag == QLatin1String("CC")) {
            bool own_subject = false;
            for (int m = opener + 1; m < i; ++m) own_subject = own_subject || noun(k[m]) || k[m].tag == QLatin1String("PRP");
            if (own_subject && finite(t)) return false;
        }
        if (finite(t)) opener_needs_verb = false;
        if (opener < 0 && second_clause_verb(k, first, i) && !object_taken_out(k, i)) return false;
    }
    if (opener >= 0 && opener_needs_verb) return false;
    const int main = main_verb(s);
    if (main > first && main <= last) {
        bool opened = false;
        for (int i = first + 1; i < main; ++i)
            opened = opened || (opens_clause(k[i]) && !(take_no_verb.contains(k[i].lower) && k[i + 1].tag != QLatin1String("PRP")));
        if (!opened) return false;
    }
    return true;
}

}  // namespace

bool whole_group(const Sentence& s, int first, int last) {
    const QList<Token>& k = s.tokens;
    if (first < 0 || last < first || last >= k.size()) return false;
    if (form_of(s, first, last).lead == GroupForm::Noun) {
        // Nothing of the noun phrase left outside ("The | same forces", "a | friendship"), and no
        // verb the tagger took for a noun after its subject ("as it | dries").
        if (first > 0 && (determiner(k[first - 1]) || k[first - 1].tag.startsWith(QLatin1String("JJ")))) return false;
        static const QSet<QString> subjects = {"i", "we", "they", "he", "she", "it", "you"};
        if (first > 0 && k[first - 1].tag == QLatin1String("PRP") && subjects.contains(k[first - 1].lower)) return false;
        // One phrase, not two run together ("the amount of water its home | provides").
        for (int i = first + 1; i <= last; ++i)
            if (determiner(k[i]) && k[i].tag != QLatin1String("CD") && k[i - 1].lower != QLatin1String("of") && !opens_clause(k[i - 1]))
                return false;
        return !(last + 1 < k.size() && k[last + 1].tag == QLatin1String("POS"));
    }
    return !object_taken_out(k, first) && !cut_at_end(k, last) && !half_of_a_pair(k, first, last) && one_clause(s, first, last);
}

GroupForm form_of(const Sentence& s, int first, int last) {
    const QList<Token>& k = s.tokens;
    GroupForm form;
    const Token& lead = k[first];
    // "to" before a verb; before a noun it is a preposition ("a bridge | to the rest of …").
    if (lead.tag == QLatin1String("TO") && first + 1 <= last && k[first + 1].tag == QLatin1String("VB")) form.lead = GroupForm::To;
    else if (lead.tag == QLatin1String("TO") || lead.tag == QLatin1String("IN")) form.lead = GroupForm::Other;
    else if (lead.tag == QLatin1String("MD")) form.lead = GroupForm::Modal;
    else if (tag_is(lead, {"VB", "VBP"})) form.lead = GroupForm::Base;
    else if (lead.tag == QLatin1String("VBZ")) form.lead = GroupForm::Third;
    else if (lead.tag == QLatin1String("VBD")) form.lead = GroupForm::Past;
    else if (lead.tag == QLatin1String("VBN")) form.lead = GroupForm::Participle;
    else if (lead.tag == QLatin1String("VBG")) form.lead = GroupForm::Gerund;
    else if (noun(lead) || determiner(lead) || lead.tag.startsWith(QLatin1String("JJ"))) form.lead = GroupForm::Noun;
    else form.lead = GroupForm::Other;
    form.word = lead.lower;
    if (form.lead == GroupForm::Noun) {
        // The head: the last noun before an "of" ("the amount | of water"), else the last noun.
        int head = -1;
        for (int i = first; i <= last && k[i].lower != QLatin1String("of"); ++i)
            if (noun(k[i])) head = i;
        if (head >= 0) form.plural = tag_is(k[head], {"NNS", "NNPS"});
        form.determined = determiner(lead) || lead.lower == QLatin1String("many") || lead.lower == QLatin1String("few");
    }
    // A regular verb's past is its participle: "asked" fits after "has" as after "she".
    if (form.lead == GroupForm::Past || form.lead == GroupForm::Participle) {
        const QString lemma = lead.lemma.toLower();
        form.past_is_participle = !auxiliary(lead) &&
                                  inflect(lemma, Form::Past, WordClass::Verb) == inflect(lemma, Form::Participle, WordClass::Verb) &&
                                  lead.lower == inflect(lemma, Form::Past, WordClass::Verb);
    }
    if (form.lead == GroupForm::Participle) {
        int i = first - 1;
        while (i >= 0 && k[i].tag.startsWith(QLatin1String("RB"))) --i;
        form.passive = i < 0 || k[i].lemma.toLower() != QLatin1String("have");
    }
    return form;
}

QString group_in_form(const Sentence& s, int first, int last, const GroupForm& to) {
    const QList<Token>& k = s.tokens;
    static const QSet<QString> verb_tags = {"VB", "VBP", "VBZ", "VBD", "VBN", "VBG"};
    if (!verb_tags.contains(k[first].tag) || auxiliary(k[first]) || to.passive) return {};
    // Not a passive ("seen as a threat" is no "see as a threat") nor a gerund that may name a thing
    // ("breathing and floating alone").
    const GroupForm from = form_of(s, first, last);
    if ((from.lead == GroupForm::Participle && from.passive) || from.lead == GroupForm::Gerund) return {};
    std::optional<Form> form;
    switch (to.lead) {
        case GroupForm::Base: case GroupForm::To: form = Form::Base; break;
        case GroupForm::Third: form = Form::ThirdPerson; break;
        case GroupForm::Past: form = Form::Past; break;
        case GroupForm::Participle: form = Form::Participle; break;
        case GroupForm::Gerund: form = Form::Gerund; break;
        default: return {};
    }
    QString out = to.lead == GroupForm::To ? QStringLiteral("to ") : QString();
    for (int i = first; i <= last; ++i) {
        if (i > first) out += s.text.mid(k[i - 1].end(), k[i].start - k[i - 1].end());
        int prev = i - 1;
        while (prev > first && k[prev].tag.startsWith(QLatin1String("RB"))) --prev;
        const bool joined = i == first || (k[prev].tag == QLatin1String("CC") && tag_is(k[i], {"VB", "VBP", "VBZ", "VBD"}));
        if (!joined) {
            out += k[i].text;
            continue;
        }
        const QString lemma = k[i].lemma.toLower();
        const std::optional<QString> word = *form == Form::Base ? std::optional<QString>(lemma) : inflected(lemma, *form, WordClass::Verb);
        if (!word) return {};
        out += *word;
    }
    return out;
}

bool same_form(const GroupForm& key, const GroupForm& choice) {
    if (key.lead != choice.lead) {
        const bool past_forms = (key.lead == GroupForm::Past || key.lead == GroupForm::Participle) &&
                                (choice.lead == GroupForm::Past || choice.lead == GroupForm::Participle);
        return past_forms && choice.past_is_participle && !key.passive && !choice.passive;
    }
    if (key.lead == GroupForm::Participle && key.passive != choice.passive) return false;
    // A group of another kind ("to the rest of the community"): one that opens with its word.
    if (key.lead == GroupForm::Other) return key.word == choice.word;
    if (key.lead != GroupForm::Noun) return true;
    return key.plural == choice.plural && key.determined == choice.determined;
}

// The noun a word's commonest sense is defined by: "line" of "queue" ("a line of people or
// vehicles waiting for something").
QString genus_of(const QString& noun) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db) return {};
    const QStringList forms = db->base_forms(noun.toLower(), wordnet::Pos::Noun);
    const QList<wordnet::Synset> senses = db->senses(forms.isEmpty() ? noun.toLower() : forms.front(), wordnet::Pos::Noun);
    if (senses.isEmpty()) return {};
    static const QRegularExpression leading(QStringLiteral("^(?:a|an|the|any|one)\\s+(\\p{L}+)\\s+(?:of|that|who|which|for|in)\\b"));
    return leading.match(senses.front().definition()).captured(1);
}

// Whether a noun phrase refers back with "the" to a thing the passage named by another word, of
// the answer's kind ("the insect" for the silkworm, beside the blank of "the spider"): it may name
// what the blank names.
bool refers_back_to_a_kin(const Text& text, const Phrase& p, const Phrase& answer) {
    const Sentence& s = text.sentences()[p.sentence];
    const auto head_of = [&text](const Phrase& q) -> const Token* {
        const auto& k = text.sentences()[q.sentence].tokens;
        for (int t = q.last; t >= q.first; --t)
            if (k[t].tag.startsWith(QLatin1String("NN"))) return &k[t];
        return nullptr;
    };
    const Token* head = head_of(p);
    const Token* key = head_of(answer);
    if (!head || !key || !head->entry || !key->entry || head->entry->lex_file < 0 || head->entry->lex_file != key->entry->lex_file ||
        s.tokens[p.first].lower != QLatin1String("the"))
        return false;
    // Its first naming in the passage is this one, or another with "the".
    for (const Sentence& other : text.sentences())
        for (int t = 0; t < other.tokens.size(); ++t)
            if (other.tokens[t].lemma.compare(head->lemma, Qt::CaseInsensitive) == 0 && other.tokens[t].tag.startsWith(QLatin1String("NN"))) {
                int d = t - 1;
                while (d >= 0 && other.tokens[d].tag.startsWith(QLatin1String("JJ"))) --d;
                return d >= 0 && other.tokens[d].lower == QLatin1String("the");
            }
    return false;
}

}  // namespace sorvik::dev::items
