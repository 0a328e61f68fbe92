// The sentence of a passage that states its point, read in the order a reader of school passages
// reads it: a marked conclusion, a sentence that names its role, the turn from a common view, the
// closing claim of an argument or a story's moral, the first sentence. Every main-point type, the
// summary and the explanations take it from here.
#include "devserver/items_text.h"

#include "devserver/items_lexicon.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

QRegularExpression pattern(const char* re) {
    return QRegularExpression(QString::fromUtf8(re), QRegularExpression::CaseInsensitiveOption);
}

bool question(const QString& s) { return s.trimmed().endsWith(QLatin1Char('?')); }

bool example(const QString& s) {
    static const QRegularExpression re = pattern(
        "^(for example|for instance|to illustrate|as an illustration|in one (study|experiment|survey)|in an? (recent )?"
        "(study|experiment|survey)|in (several|many|two|three|some) (studies|experiments|surveys)|one (study|experiment|survey)|"
        "an? (recent )?(study|experiment|survey)|consider|imagine|take,|suppose|once|one day|last (year|month|week)|in \\d{4})\\b|"
        ", for (example|instance),");
    return re.match(s).hasMatch();
}

// A number or a date: digits, or a number word other than "one" ("one another", "one thing at a time").
bool counts(const Sentence& s) {
    for (const Token& t : s.tokens)
        if (t.tag == QLatin1String("CD") && t.lower != QLatin1String("one")) return true;
    return false;
}

// How many finite verbs of a sentence are in the present (or a modal) and how many in the past.
std::pair<int, int> tenses(const Sentence& s) {
    int present = 0, past = 0;
    for (const Token& t : s.tokens) {
        if (t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("VBP") || t.tag == QLatin1String("MD")) ++present;
        if (t.tag == QLatin1String("VBD")) ++past;
    }
    return {present, past};
}

// The nouns, verbs and adjectives a sentence speaks of, in their base forms: the verbs that say what
// people think and those with little meaning of their own left aside; with `heads_only`, a noun
// that only modifies the next too ("body" of "the body clock").
QSet<QString> content_lemmas(const Sentence& s, bool heads_only = false) {
    static const QSet<QString> empty = {"be", "have", "get", "make", "thing", "people", "think", "believe", "assume",
                                        "say", "feel", "imagine", "suppose", "expect", "claim", "argue"};
    QSet<QString> out;
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        const bool modifier = t.tag.startsWith(QLatin1String("NN")) && i + 1 < s.tokens.size() && s.tokens[i + 1].tag.startsWith(QLatin1String("NN"));
        if (t.pos == QLatin1String("AUX") || (heads_only && modifier)) continue;
        if (t.is_content() && t.pos != QLatin1String("ADV") && t.lemma.size() >= 3 && !empty.contains(t.lemma.toLower()))
            out.insert(t.lemma.toLower());
        // "do" as a main verb carries the sentence's matter ("do several things", "doing one thing").
        else if (t.lemma.toLower() == QLatin1String("do") && t.pos == QLatin1String("VERB"))
            out.insert(t.lemma.toLower());
    }
    return out;
}

// A sentence that names too little to be a point ("In short, it works."): fewer than two content
// words outside its linking adverbials.
bool names_little(const Sentence& s) {
    const std::vector<FoundConnective> links = sentence_connectives(s, 0);
    Sentence rest = s;
    rest.tokens.clear();
    for (const Token& t : s.tokens)
        if (std::none_of(links.begin(), links.end(), [&t](const FoundConnective& f) { return t.start >= f.start && t.end() <= f.start + f.length; }))
            rest.tokens << t;
    return content_lemmas(rest).size() < 2;
}

// A sentence that can state a point at all: no question, no example, no number, something named.
bool could_be_point(const Sentence& s) { return !question(s.text) && !example(s.text) && !counts(s) && !names_little(s); }

// A general claim: something the passage holds true now, not an event it tells.
bool general_claim(const Sentence& s) {
    const auto [present, past] = tenses(s);
    return could_be_point(s) && present > 0 && present >= past;
}

// The group of the linking adverbial of a sentence (at its start or between commas) among `functions`.
const ConnectiveGroup* linked_by(const Sentence& s, int i, const QStringList& functions) {
    for (const FoundConnective& f : sentence_connectives(s, i)) {
        const bool set_off = f.start == 0 || (f.start > 1 && s.text.mid(0, f.start).trimmed().endsWith(QLatin1Char(',')) &&
                                              s.text.mid(f.start + f.length).trimmed().startsWith(QLatin1Char(',')));
        if (set_off && f.group && functions.contains(f.group->function)) return f.group;
    }
    return nullptr;
}

// A sentence that names its role in the passage: "the lesson is", "what matters is", "not … but …",
// "… rather than …".
bool names_its_role(const QString& s) {
    static const QRegularExpression re = pattern(
        "\\bthe (real |main |central |whole |true |first |most important |simple )?(lesson|point|key|truth|message|moral|secret)\\b"
        "[^.;]{0,40}?\\b(is|was|lies)\\b|\\bwhat (really |truly )?(matters|counts)( most)? is\\b|\\bthe (most )?important thing is\\b|"
        "\\bnot\\b[^,.;]*\\bbut\\b|\\brather than\\b");
    return re.match(s).hasMatch();
}

// An opening that states what people commonly think, for the passage to turn against.
bool common_view(const QString& s) {
    static const QRegularExpression re = pattern(
        "^((many|most|some) (people|of us|students|parents|teachers|experts|scientists|researchers|adults|readers)|people|we|you|"
        "many|most|some)\\b[^.]{0,60}\\b(believe|believed|think|thought|assume|assumed|say|said|feel|argue|claim|expect|"
        "imagine|suppose|tend to (think|believe|assume|see))\\b|^it is (often|commonly|widely|generally|usually|popularly) "
        "(said|believed|thought|assumed|claimed|argued|held)\\b|^(conventional|popular|common) wisdom\\b|^traditionally\\b|"
        "^there is a (common|popular|widespread|long-held) (belief|view|idea|assumption|myth)\\b|\\bis (widely|commonly|"
        "generally|often) (believed|thought|assumed)\\b|^it (is|seems) (natural|easy|tempting) to (think|believe|assume)\\b|"
        "^for (generations|centuries|years|decades|a long time), [^.]{0,60}\\b(believed|thought|assumed|warned|told|taught)\\b");
    return re.match(s).hasMatch();
}

bool turns(const QString& s) {
    static const QRegularExpression re = pattern(
        "^(however|but|yet|in fact|actually|on the contrary|in reality|nevertheless|still|contrary to|the truth is|"
        "the reality is|nothing could be further)\\b|^[^,]{1,40}, however,");
    return re.match(s).hasMatch();
}

// A turn that only points away from the common view ("But the evidence points elsewhere.").
bool only_points(const QString& s) {
    static const QRegularExpression re = pattern(
        "\\b(points?|suggests?|says?|tells?|shows?) (otherwise|elsewhere|a different story|something else|the opposite)\\b|"
        "\\b(is|are|was|were) not (necessarily )?(true|so|the case)\\b|further from the truth|\\b(is|are) (wrong|mistaken|a myth)\\b|"
        "\\bnot (that|so) simple\\b");
    static const QRegularExpression word(QStringLiteral("[A-Za-z']+"));
    int words = 0;
    for (auto it = word.globalMatch(s); it.hasNext(); it.next()) ++words;
    return re.match(s).hasMatch() || words <= 6;
}

// A turn that names nothing: no noun after its linking word ("In fact, they do much more than that.").
bool names_nothing(const Sentence& s) {
    static const QSet<QString> turn_words = {"fact", "truth", "reality", "contrary"};
    for (const Token& t : s.tokens)
        if (t.pos == QLatin1String("NOUN") && !turn_words.contains(t.lower)) return false;
    return true;
}

bool claims(const QString& s) {
    static const QRegularExpression re = pattern(
        "\\b(should|must|need to|needs to|have to|has to|ought to)\\b|\\bit is (important|essential|crucial|necessary|vital)\\b|"
        "\\bit's (important|essential|crucial|necessary|vital)\\b");
    return re.match(s).hasMatch();
}

// The sentence after `turn` that answers the view of `opener`: the one that speaks most of what
// the view speaks of, a claim of what should be done counting one more; the earliest of equals.
int refuting_claim(const QList<Sentence>& sentences, int opener, int turn) {
    const QSet<QString> view = content_lemmas(sentences[opener]);
    int best = -1, best_score = -1;
    for (int k = turn + 1; k < static_cast<int>(sentences.size()); ++k) {
        const QString& t = sentences[k].text;
        if (example(t) || question(t)) continue;
        const int score = static_cast<int>((content_lemmas(sentences[k]) & view).size()) + (claims(t) ? 1 : 0);
        if (score > best_score) {
            best = k;
            best_score = score;
        }
    }
    return best;
}

// Whether a noun names what one of `nouns` names, or a kind of it ("songbird" of "bird").
bool names_one_of(const QString& lemma, const QStringList& nouns) {
    for (const QString& noun : nouns)
        if (lemma == noun || (lemma.size() > noun.size() && lemma.endsWith(noun) && one_a_kind_of_the_other(lemma, noun))) return true;
    return false;
}

// How often the passage's other sentences name the content words of sentence `i`: a word of its
// own, a kind of what one of its nouns names (a closing claim about "a bird" speaks of the
// "songbirds" a process told of), or a subject "they" or "it" that goes on speaking of such a noun
// named as the subject before it ("… songbirds fly …. Before they leave, they eat …").
int support(const QList<Sentence>& sentences, int i) {
    const QSet<QString> own = content_lemmas(sentences[i]);
    QStringList nouns;
    for (const Token& t : sentences[i].tokens)
        if (t.tag.startsWith(QLatin1String("NN")) && own.contains(t.lemma.toLower())) nouns << t.lemma.toLower();
    int n = 0;
    bool chain = false;  // the last subject named is one of the sentence's nouns
    for (int k = 0; k < sentences.size(); ++k) {
        if (k == i) continue;
        for (const Token& t : sentences[k].tokens) {
            const QString lemma = t.lemma.toLower();
            if (own.contains(lemma) || (t.tag.startsWith(QLatin1String("NN")) && lemma.size() >= 3 && names_one_of(lemma, nouns))) ++n;
        }
        int v = main_verb(sentences[k]);
        while (v > 0 && sentences[k].tokens[v - 1].tag.startsWith(QLatin1String("RB"))) --v;
        if (v <= 0) continue;
        const Token& subject = sentences[k].tokens[v - 1];
        if (subject.tag == QLatin1String("PRP") && (subject.lower == QLatin1String("they") || subject.lower == QLatin1String("it")))
            n += chain ? 1 : 0;
        else if (subject.tag.startsWith(QLatin1String("NN")))
            chain = names_one_of(subject.lemma.toLower(), nouns);
    }
    return n;
}

const QStringList kConclusion = {QStringLiteral("결론"), QStringLiteral("요약"), QStringLiteral("환언")};
const QStringList kResult = {QStringLiteral("결과")};
// A closing sentence tied to the one before it by these goes on with a detail or a comparison.
const QStringList kGoingOn = {QStringLiteral("첨가"), QStringLiteral("대조"), QStringLiteral("예시"), QStringLiteral("유사"),
                              QStringLiteral("순서"), QStringLiteral("마무리")};

// 1. The last sentence with a linking adverbial of conclusion, summary or restatement (not one
// that restates the example before it); a result one only when no general claim follows it.
int marked_conclusion(const QList<Sentence>& s) {
    const int n = static_cast<int>(s.size());
    for (int i = n - 1; i >= 0; --i) {
        if (!could_be_point(s[i])) continue;
        if (const ConnectiveGroup* g = linked_by(s[i], i, kConclusion)) {
            const bool after_example = g->function == QStringLiteral("환언") && i > 0 && (example(s[i - 1].text) || counts(s[i - 1]));
            if (!after_example) return i;
        }
    }
    // In a history told in the past, "could" and "would" tell what was then ("Scholars … could now
    // share their ideas"), no claim of now.
    int told = 0;
    for (const Sentence& x : s) {
        const auto [present, past] = tenses(x);
        told += past > present ? 1 : 0;
    }
    const bool history = told * 2 > n;
    auto claim_of_now = [history](const Sentence& x) {
        if (!general_claim(x)) return false;
        if (!history) return true;
        int present = 0;
        for (const Token& t : x.tokens)
            if (t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("VBP") ||
                (t.tag == QLatin1String("MD") && t.lower != QLatin1String("could") && t.lower != QLatin1String("would")))
                ++present;
        return present > 0;
    };
    for (int i = n - 1; i >= 0; --i) {
        if (!could_be_point(s[i]) || !linked_by(s[i], i, kResult)) continue;
        int closing = -1;
        for (int k = i + 1; k < n; ++k)
            if (claim_of_now(s[k])) closing = k;
        if (closing >= 0) return closing;
        // A result in the middle of a history that goes on with its events is one of them: the
        // history's point is elsewhere ("As a result, the price of books fell …, and more people
        // learned to read", then what scholars could now do).
        const bool event = history && tenses(s[i]).second > tenses(s[i]).first;
        return event && i + 1 < n ? -1 : i;
    }
    return -1;
}

// Whether the closing sentence `last` speaks of what the view, the turn from it, or the sentences
// that bear the turn out speak of ("the size of a place" of "the size of the city" in the
// evidence after "studies … tell a more complicated story").
bool same_matter(const QList<Sentence>& s, int last, int opener, int turn) {
    const QSet<QString> closing = content_lemmas(s[last], true);
    if (closing.intersects(content_lemmas(s[opener], true))) return true;
    for (int k = turn; k < last; ++k)
        if (closing.intersects(content_lemmas(s[k], true))) return true;
    return false;
}

// 3. After a common view in the opening: the claim that turns from it (or, when the turn only
// points away, the later sentence that answers the view); a closing general claim that speaks of
// what the turn or the view speaks of takes its place. The turn's claim first, the point second.
std::pair<int, int> turn_from_common_view(const QList<Sentence>& s) {
    const int n = static_cast<int>(s.size());
    int opener = -1;
    for (int i = 0; i < std::min(2, n); ++i)
        if (common_view(s[i].text)) {
            opener = i;
            break;
        }
    if (opener < 0) return {-1, -1};
    for (int i = opener + 1; i < n; ++i) {
        if (!turns(s[i].text)) continue;
        int claim = i;
        if (only_points(s[i].text) || names_nothing(s[i])) claim = refuting_claim(s, opener, i);
        if (claim < 0) return {-1, -1};
        const int last = n - 1;
        if (last > claim && general_claim(s[last]) && !linked_by(s[last], last, kGoingOn) && same_matter(s, last, opener, claim))
            return {claim, last};
        return {claim, claim};
    }
    return {-1, -1};
}

// 4. The closing sentence of an argument (most sentences general claims) when it is a general
// claim on what the passage speaks of, or the moral that closes a story told in the past.
int closing_claim(const QList<Sentence>& s) {
    const int n = static_cast<int>(s.size());
    if (n < 2) return -1;
    const Sentence& last = s[n - 1];
    if (!general_claim(last) || linked_by(last, n - 1, kGoingOn)) return -1;
    int present = 0, past = 0;
    for (const Sentence& x : s) {
        const auto [now, then] = tenses(x);
        (now >= then && now > 0 ? present : past) += 1;
    }
    if (past > present) return n - 1;  // a story's moral
    return support(s, n - 1) >= 3 ? n - 1 : -1;
}

}  // namespace

int Text::topic_sentence() const {
    if (topic_ < 0) topic_ = find_topic_sentence();
    return topic_;
}

int Text::find_topic_sentence() const {
    const QList<Sentence>& s = sentences_;
    const int n = static_cast<int>(s.size());
    if (n == 0) return 0;
    if (const int i = marked_conclusion(s); i >= 0) return i;
    for (int i = n - 1; i >= 0; --i)
        if (could_be_point(s[i]) && names_its_role(s[i].text)) return i;
    if (const int i = turn_from_common_view(s).second; i >= 0) return i;
    // A claim of what should be done, in the last sentences of an argument.
    for (int i = n - 1; i >= std::max(0, n - 2); --i)
        if (claims(s[i].text) && general_claim(s[i]) && !turns(s[i].text)) return i;
    if (const int i = closing_claim(s); i >= 0) return i;
    if (general_claim(s[0])) return 0;
    for (int i = 0; i < n; ++i)
        if (!question(s[i].text) && !example(s[i].text)) return i;
    return 0;
}

namespace {

// A general claim the example after it illustrates ("A mapmaker must choose …. A subway map, for
// example, …"): a point of its own that the passage goes on to show.
bool illustrated(const QList<Sentence>& s, int i) {
    return i + 1 < s.size() && general_claim(s[i]) && example(s[i + 1].text);
}

// In a passage that opens with a question, a sentence that offers an answer to it ("A newer idea
// links the yawn to …", "The real reason is …", "Scientists … believe that the answer lies in …").
bool offers_an_answer(const QList<Sentence>& s, int i) {
    static const QRegularExpression account = pattern(
        "^(an?|the|one|another|this) (new|newer|better|real|simple|likely|possible|main|true|other|more likely)? ?"
        "(idea|explanation|answer|theory|reason|account)\\b|\\bthat the (real |simple |likely |true )?(answer|explanation|reason) "
        "(lies|is|has to do)\\b");
    return !s.isEmpty() && question(s[0].text) && i > 0 && account.match(s[i].text).hasMatch();
}

// The passage marks sentence `i` as the reason of the point `p`: the point opens with "so", "this
// is why" or "for this reason" right after it, or it opens with "because" right after the point.
bool reason_of(const QList<Sentence>& s, int i, int p) {
    static const QRegularExpression result = pattern("^(so|this is why|that is why|for this reason|for that reason|that is the reason)\\b");
    static const QRegularExpression cause = pattern("^(this is because|that is because|because|the reason is)\\b");
    return (i == p - 1 && result.match(s[p].text).hasMatch()) || (i == p + 1 && cause.match(s[i].text).hasMatch());
}

}  // namespace

bool backs_the_point(const Text& text, int sentence) {
    const QList<Sentence>& s = text.sentences();
    const int p = text.topic_sentence();
    if (sentence == p || sentence < 0 || sentence >= s.size()) return false;
    const Sentence& d = s[sentence];
    // The view the passage turns from is no statement of its point.
    if (common_view(d.text)) return false;
    const QSet<QString> point = content_lemmas(s[p]);
    const auto shared = (content_lemmas(d) & point).size();
    if (!point.isEmpty() && shared * 2 > point.size()) return true;
    if (reason_of(s, sentence, p)) return true;
    // The writer's own claim of what must or should be done, a claim the passage illustrates, an
    // answer to its opening question: each says what the writer holds.
    if ((claims(d.text) && general_claim(d) && !turns(d.text)) || illustrated(s, sentence) || offers_an_answer(s, sentence)) return true;
    // The turn from a common view, where a closing claim states the point: the turn says it first;
    // so does the writer's first turn in the opening sentences from what people do ("Boredom,
    // however, may be more useful than it seems"), where the point comes after it.
    const auto [turn, closing] = turn_from_common_view(s);
    if (turn == sentence && closing == p) return true;
    for (int i = 1; i < std::min<qsizetype>(4, s.size()); ++i)
        if (turns(s[i].text)) {
            // Said of now, not a story's event; a number in it ("two tasks at once") counts no example.
            const auto [present, past] = tenses(d);
            return i == sentence && sentence < p && present > 0 && present >= past && !example(d.text);
        }
    return false;
}

bool states_a_claim(const Text& text, int sentence) {
    return sentence >= 0 && sentence < text.sentence_count() && general_claim(text.sentences()[sentence]);
}

}  // namespace sorvik::dev::items
