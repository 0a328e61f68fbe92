// Forms that say a claim otherwise by turning a clause round its parts: a condition put first, a
// cause made a phrase, an owner put after its noun, a plain measure said plainly, a relative
// clause of a generic subject made a condition, a subject said twice as the same thing, and the
// naming of a pronoun whose noun moves after it. Each takes a clause only where the tagger's
// reading of its parts leaves no doubt.
#include "devserver/items_builders.h"
#include "devserver/items_restate_parts.h"

#include <QSet>

namespace sorvik::dev::items::restate {

namespace {

bool noun(const Token& t) { return t.tag.startsWith(QLatin1String("NN")); }

// The text of c's tokens [first, last] (their offsets are c's).
QString span(const QString& c, const QList<Token>& t, int first, int last) {
    if (first > last) return {};
    return c.mid(t[first].start, t[last].end() - t[first].start);
}

// A subject noun phrase: some nouns, no verb, no clause, no pronoun that names nothing.
bool plain_subject(const QList<Token>& t, int first, int last) {
    if (first > last) return false;
    bool has_noun = false;
    for (int i = first; i <= last; ++i) {
        const Token& x = t[i];
        if (x.tag.startsWith(QLatin1String("VB")) || x.tag == QLatin1String("MD") || x.tag == QLatin1String("WDT") ||
            x.tag == QLatin1String("WP") || x.tag == QLatin1String("PRP") || x.pos == QLatin1String("PUNCT"))
            return false;
        has_noun = has_noun || noun(x);
    }
    return has_noun;
}

}  // namespace

std::optional<QString> when_first(const QString& c) {
    if (c.contains(QLatin1Char(','))) return std::nullopt;
    const QList<Token> t = words_of(c);
    int when = -1;
    for (int i = static_cast<int>(t.size()) - 1; i > 0; --i)
        if (t[i].lower == QLatin1String("when")) {
            when = i;
            break;
        }
    if (when < 2 || when + 2 >= t.size()) return std::nullopt;
    // "when" of a condition after what the clause says ("braver when", "faster when"), not of a
    // question ("knows when") nor of a time named ("the day when").
    const Token& before = t[when - 1];
    static const QSet<QString> times = {"time", "times", "day", "days", "moment", "year", "years", "age", "point", "period", "season",
                                        "week", "month", "hour", "case", "place"};
    const bool condition = before.tag.startsWith(QLatin1String("JJ")) || before.tag.startsWith(QLatin1String("RB")) ||
                           (noun(before) && !times.contains(before.lower));
    if (!condition || before.lower == QLatin1String("only") || before.lower == QLatin1String("even")) return std::nullopt;
    // The clause after "when": a pronoun subject and its verb.
    static const QSet<QString> several = {"they", "we", "you"}, one = {"it", "he", "she"};
    const Token& pronoun = t[when + 1];
    if (!several.contains(pronoun.lower) && !one.contains(pronoun.lower)) return std::nullopt;
    if (!finite(t[when + 2]) && !(when + 3 < t.size() && t[when + 2].tag.startsWith(QLatin1String("RB")) && finite(t[when + 3])))
        return std::nullopt;
    // The clause "when" joins: after the last "that" before it, else the whole claim.
    int from = 0;
    for (int i = 0; i < when; ++i)
        if (t[i].lower == QLatin1String("that") && i + 1 < when) from = i + 1;
    int verb = -1;
    for (int i = from; i < when; ++i)
        if (finite(t[i])) {
            verb = i;
            break;
        }
    if (verb <= from || !plain_subject(t, from, verb - 1) || denies_already(span(c, t, from, when - 1))) return std::nullopt;
    const QString subject = span(c, t, from, verb - 1);
    const auto subject_plural = plural(subject);
    if (!subject_plural || *subject_plural != several.contains(pronoun.lower)) return std::nullopt;
    const int end = static_cast<int>(t.size()) - 2;  // before the end mark words_of adds
    const QString condition_clause = subject + c.mid(t[when + 1].end(), t[end].end() - t[when + 1].end());
    return c.left(t[from].start) + QStringLiteral("when ") + decapitalized(condition_clause) + QStringLiteral(", ") + pronoun.lower +
           QLatin1Char(' ') + span(c, t, verb, when - 1);
}

std::optional<QString> made_possible(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+?) (made|makes|make) it possible for ([^,]+?) to ([a-z]+)\\b([^,]*)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression pronoun = pattern("^(it|this|that|these|those|they|we|you|he|she|i)\\b");
    if (pronoun.match(m.captured(1)).hasMatch() || pronoun.match(m.captured(3)).hasMatch() || has_finite(m.captured(1)) ||
        has_finite(m.captured(3)))
        return std::nullopt;
    const QList<Token> verb = words_of(QStringLiteral("to ") + m.captured(4));
    if (verb.size() < 2 || verb[1].tag != QLatin1String("VB")) return std::nullopt;
    const QString modal = m.captured(2).toLower() == QLatin1String("made") ? QStringLiteral("could") : QStringLiteral("can");
    return QStringLiteral("because of ") + decapitalized(m.captured(1)) + QStringLiteral(", ") + m.captured(3) + QLatin1Char(' ') + modal +
           QLatin1Char(' ') + m.captured(4) + m.captured(5);
}

std::optional<QString> own_noun(const QString& c) {
    const QList<Token> t = words_of(c);
    static const QSet<QString> owners = {"its", "their", "his", "her", "our", "my", "your"};
    for (int i = 1; i + 2 < t.size(); ++i) {
        // The owner's noun the object of a verb ("has found its own way"), not of "of" ("much of our
        // own progress", a mass that "a … of our own" cannot count).
        if (t[i].lower != QLatin1String("own") || !owners.contains(t[i - 1].lower) || i < 2 || !t[i - 2].tag.startsWith(QLatin1String("VB")))
            continue;
        const Token& n = t[i + 1];
        // One noun after "own", no second noun of a compound after it.
        if (!noun(n) || noun(t[i + 2])) return std::nullopt;
        const bool several = n.tag.endsWith(QLatin1Char('S'));
        static const QRegularExpression vowel = pattern("^[aeiou]");
        const QString article = several ? QString() : (vowel.match(n.lower).hasMatch() ? QStringLiteral("an ") : QStringLiteral("a "));
        return c.left(t[i - 1].start) + article + n.text + QStringLiteral(" of ") + t[i - 1].lower + QStringLiteral(" own") +
               c.mid(n.end());
    }
    return std::nullopt;
}

std::optional<QString> as_simple(const QString& c) {
    static const QRegularExpression re =
        pattern("^([^,]+?) (is|are|was|were) (?:(often|usually|sometimes|always|really|still) )?as (?:simple|easy) as ([^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || has_finite(m.captured(1)) || has_finite(m.captured(4)) || points_back(m.captured(1))) return std::nullopt;
    static const QRegularExpression pronoun = pattern("^(it|they|we|you|he|she|this|that|those|these|ever|before)\\b");
    if (pronoun.match(m.captured(4)).hasMatch()) return std::nullopt;
    const QString be = m.captured(2).toLower();
    const QString verb = be == QLatin1String("is") ? QStringLiteral("comes") : be == QLatin1String("are") ? QStringLiteral("come") : QStringLiteral("came");
    const QString how = m.captured(3).isEmpty() ? QString() : m.captured(3) + QLatin1Char(' ');
    return m.captured(1) + QLatin1Char(' ') + how + verb + QStringLiteral(" down to nothing more than ") + m.captured(4);
}

std::optional<QString> generic_if(const QString& c) {
    static const QRegularExpression re = pattern("^([a-z]+(?: [a-z]+)?) (that|who) ([^,]+?) (should|must|can|need to|ought to) (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QList<Token> n = words_of(m.captured(1));
    const int words = static_cast<int>(m.captured(1).split(QLatin1Char(' ')).size());
    if (n.size() < words + 1) return std::nullopt;
    for (int i = 0; i < words; ++i)
        if (!noun(n[i]) && !n[i].tag.startsWith(QLatin1String("JJ"))) return std::nullopt;
    if (!noun(n[words - 1]) || !n[words - 1].tag.endsWith(QLatin1Char('S'))) return std::nullopt;
    // The relative clause's own verb, in the present, straight after the relative word.
    const QList<Token> rel = words_of(QStringLiteral("they ") + m.captured(3));
    if (rel.size() < 3 || rel[1].tag != QLatin1String("VBP") || denies_already(m.captured(3))) return std::nullopt;
    return QStringLiteral("if ") + m.captured(1) + QLatin1Char(' ') + m.captured(3) + QStringLiteral(", they ") + m.captured(4) + QLatin1Char(' ') +
           m.captured(5);
}

std::optional<QString> same_ones(const QString& c) {
    static const QRegularExpression re = pattern("^the same ([a-z]+) (that|which|who) ([^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QList<Token> t = words_of(c);
    if (t.size() < 7 || !noun(t[2])) return std::nullopt;
    const bool several = t[2].tag == QLatin1String("NNS");
    // The relative clause's verb, then the main clause's: the first finite word after its object.
    int rel_verb = -1, main = -1;
    for (int i = 4; i < t.size(); ++i)
        if (finite(t[i])) {
            if (rel_verb < 0) {
                rel_verb = i;
            } else {
                main = i;
                break;
            }
        }
    if (rel_verb != 4 || main < 0 || t[main - 1].tag == QLatin1String("WDT") || t[main - 1].tag == QLatin1String("WP") ||
        t[main - 1].lower == QLatin1String("that"))
        return std::nullopt;
    const QString relative = span(c, t, 4, main - 1), rest = c.mid(t[main].start);
    return QStringLiteral("the ") + t[2].text + QLatin1Char(' ') + t[3].lower + QLatin1Char(' ') + relative +
           (several ? QStringLiteral(" are the same ones ") : QStringLiteral(" is the same one ")) + t[3].lower + QLatin1Char(' ') + rest;
}

std::optional<QString> nothing_else(const QString& c) {
    if (c.contains(QLatin1Char(',')) || denies_already(c)) return std::nullopt;
    const QList<Token> t = words_of(c);
    int v = -1;
    for (int i = 0; i < t.size() && v < 0; ++i)
        if (finite(t[i])) v = i;
    if (v < 1 || !plain_subject(t, 0, v - 1)) return std::nullopt;
    const bool modal = t[v].tag == QLatin1String("MD");
    const int verb = modal ? v + 1 : v;
    if (verb + 1 >= t.size() || (modal && t[verb].tag != QLatin1String("VB"))) return std::nullopt;
    static const QRegularExpression re = pattern("^ ([^,]+?) (more|less|better|faster|sooner)( [a-z]+)? than (almost )?anything else$");
    const auto m = re.match(c.mid(t[verb].end()));
    if (!m.hasMatch()) return std::nullopt;
    // "nothing" takes the verb of one thing: "helps", or the modal and its base form.
    QString said;
    if (modal) {
        said = t[v].lower + QLatin1Char(' ') + t[verb].text;
    } else if (t[verb].tag == QLatin1String("VBD")) {
        said = t[verb].text;
    } else if (t[verb].tag == QLatin1String("VBZ") || t[verb].tag == QLatin1String("VBP")) {
        said = inflect(t[verb].lemma.toLower(), Form::ThirdPerson, WordClass::Verb);
    } else {
        return std::nullopt;
    }
    return m.captured(4).toLower() + QStringLiteral("nothing ") + said + QLatin1Char(' ') + m.captured(1) + QLatin1Char(' ') + m.captured(2) +
           m.captured(3) + QStringLiteral(" than ") + decapitalized(span(c, t, 0, v - 1));
}

std::optional<QString> begins_with(const QString& c) {
    static const QRegularExpression re = pattern("^([a-z]+ing\\b[^,]*?) (begins|starts) with ([a-z]+ing\\b[^,]*)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QList<Token> x = words_of(m.captured(1)), y = words_of(m.captured(3));
    if (x.isEmpty() || y.isEmpty() || x.front().tag != QLatin1String("VBG") || y.front().tag != QLatin1String("VBG")) return std::nullopt;
    // No verb of their own but the base form after "to" (which the tagger may read as "swim/VBP").
    for (const QList<Token>* part : {&x, &y})
        for (int i = 1; i < part->size(); ++i)
            if (finite((*part)[i]) && (*part)[i - 1].tag != QLatin1String("TO")) return std::nullopt;
    return QStringLiteral("the first step in ") + m.captured(1) + QStringLiteral(" is ") + m.captured(3);
}

std::optional<QString> impossible_for(const QString& c) {
    if (c.contains(QLatin1Char(','))) return std::nullopt;
    const QList<Token> t = words_of(c);
    int v = -1;
    for (int i = 0; i < t.size() && v < 0; ++i)
        if (finite(t[i])) v = i;
    if (v < 1) return std::nullopt;
    // "cannot", which the tagger may give as "can" and "not".
    const int verb = t[v].lower == QLatin1String("cannot") ? v + 1
                     : (t[v].lower == QLatin1String("can") && v + 1 < t.size() && t[v + 1].lower == QLatin1String("not")) ? v + 2
                                                                                                                           : -1;
    if (verb < 0 || verb + 1 >= t.size() || t[verb].tag != QLatin1String("VB") || t[verb].lower == QLatin1String("be") ||
        !plain_subject(t, 0, v - 1))
        return std::nullopt;
    // "all students cannot …" may mean that not all can, and "few" or "only" limits what the clause
    // says: said through "impossible for" they would say another thing.
    static const QRegularExpression quantity = pattern("^(all|every|each|few|only|no|none)\\b");
    const QString subject = span(c, t, 0, v - 1);
    if (quantity.match(subject).hasMatch() || denies_already(c.mid(t[verb].start))) return std::nullopt;
    return QStringLiteral("it is impossible for ") + decapitalized(subject) + QStringLiteral(" to ") + c.mid(t[verb].start);
}

std::optional<QString> as_known(const QString& c) {
    static const QRegularExpression re = pattern(
        "^([a-z]+(?: (?!now |also |have |has )[a-z]+)?) ((?:now |also |have |has |now have |have now )?)(know|knew|known|found|find|show|showed|shown|agree|agreed) "
        "that ([^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(4)) || denies_already(m.captured(4))) return std::nullopt;
    const QList<Token> s = words_of(m.captured(1));
    const int words = static_cast<int>(m.captured(1).split(QLatin1Char(' ')).size());
    if (s.size() < words + 1 || !plain_subject(s, 0, words - 1)) return std::nullopt;
    // Who holds it: people who find things out, named by a plural noun ("scientists", "studies").
    if (!s[words - 1].tag.endsWith(QLatin1Char('S'))) return std::nullopt;
    return m.captured(4) + QStringLiteral(", as ") + m.captured(1) + QLatin1Char(' ') + m.captured(2) + m.captured(3);
}

std::optional<QString> what_should(const QString& c) {
    const QList<Token> t = words_of(c);
    int v = -1;
    for (int i = 0; i < t.size() && v < 0; ++i)
        if (finite(t[i])) v = i;
    if (v < 1 || (t[v].lower != QLatin1String("should") && t[v].lower != QLatin1String("must")) || v + 2 >= t.size() ||
        t[v + 1].tag != QLatin1String("VB") || t[v + 1].lower == QLatin1String("be") || t[v + 1].lower == QLatin1String("have") ||
        !plain_subject(t, 0, v - 1))
        return std::nullopt;
    static const QRegularExpression opener = pattern("^(each|every|all|no|none|what|how|whether)\\b");
    const QString subject = span(c, t, 0, v - 1);
    if (opener.match(subject).hasMatch() || subject.contains(QLatin1Char(','))) return std::nullopt;
    return QStringLiteral("what ") + decapitalized(subject) + QLatin1Char(' ') + t[v].lower + QStringLiteral(" do is ") + c.mid(t[v + 1].start);
}

std::optional<std::pair<QString, QString>> named_across(const QString& moved, const QString& other) {
    const QList<Token> m = words_of(moved), o = words_of(other);
    int at = -1;
    for (int i = 0; i < m.size(); ++i)
        if (m[i].lower == QLatin1String("it") || m[i].lower == QLatin1String("they") || m[i].lower == QLatin1String("them")) {
            at = i;
            break;
        }
    if (at < 0) return std::nullopt;
    const bool several = m[at].lower != QLatin1String("it");
    // The last noun of the other half of the pronoun's number, with its determiner and adjectives.
    int head = -1;
    for (int i = static_cast<int>(o.size()) - 1; i >= 0 && head < 0; --i)
        if (noun(o[i]) && o[i].tag != QLatin1String("NNP") && (o[i].tag.endsWith(QLatin1Char('S')) == several)) head = i;
    if (head < 0) return std::nullopt;
    int first = head;
    while (first > 0) {
        const Token& x = o[first - 1];
        const bool adjective = x.tag.startsWith(QLatin1String("JJ")) && first >= 2 &&
                               !(o[first - 2].tag == QLatin1String("WRB") || o[first - 2].tag.startsWith(QLatin1String("RB")));
        if (noun(x) || adjective) {
            --first;
        } else if (x.tag == QLatin1String("DT") || x.tag == QLatin1String("PRP$")) {
            --first;
            break;
        } else {
            break;
        }
    }
    const QString name = span(other, o, first, head);
    // The noun said as the pronoun in its place: the subject's case before a verb.
    const bool subject = head + 1 < o.size() && (finite(o[head + 1]) || o[head + 1].tag == QLatin1String("MD"));
    const QString pronoun = !several ? QStringLiteral("it") : subject ? QStringLiteral("they") : QStringLiteral("them");
    const QString named = moved.left(m[at].start) + name + moved.mid(m[at].end());
    const QString said = other.left(o[first].start) + pronoun + other.mid(o[head].end());
    return std::make_pair(named, said);
}

}  // namespace sorvik::dev::items::restate
