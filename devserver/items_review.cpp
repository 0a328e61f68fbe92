// The question editor's two review answers on the row it sends: a new explanation of the
// row's own answer ("/process_재해설"), statement by statement or choice by choice against the
// passage, and extra choices made from the passage ("/process_추가선지").
#include "devserver/items.h"

#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// number runs from 1 to 5 as choices_of fills it, and text is the rest of the line without the
// numeral: "② a new idea" becomes 2 and "a new idea".
struct RowChoice {
    int number = 0;
    QString text;
};

// The choice lines of a question: a line that starts with a circled numeral.
std::vector<RowChoice> choices_of(const QString& question) {
    std::vector<RowChoice> out;
    for (const QString& line : question.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // The empty test has to come first, because front() needs at least one character. A line
        // whose first character gives zero from circled_number is no choice, and a numeral above
        // five is dropped too.
        if (t.isEmpty() || !circled_number(t.front()) || circled_number(t.front()) > 5) continue;
        out.push_back({circled_number(t.front()), t.mid(1).trimmed()});
    }
    return out;
}

// Takes circled numerals from anywhere in the answer, so "①, ③" gives {1, 3} and an answer with
// two right choices works like one with a single choice. With no numeral the set is empty, and
// option_analysis then words each choice as not the answer.
QSet<int> numbers_in(const QString& answer) {
    QSet<int> out;
    for (const QChar ch : answer)
        if (circled_number(ch)) out.insert(circled_number(ch));
    return out;
}

// Gives the words that statements and sentences are compared by, in lower case and without
// function words. The pattern keeps a straight apostrophe or hyphen inside a word, so "well-known"
// counts as one word. Words of two letters are left out by the size test.
QSet<QString> words_of(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z'-]+"));
    QSet<QString> out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0).toLower();
        if (w.size() > 2 && !is_function_word(w)) out.insert(w);
    }
    return out;
}

// The passage's sentence that shares most words with a statement, -1 when none shares any.
int matching_sentence(const Text& text, const QString& statement) {
    const QSet<QString> words = words_of(statement);
    // Starting from zero with a strict comparison below means a sentence without a shared word
    // cannot win, and a tie goes to the earlier sentence: shared counts of 1, 3, 3 give index 1.
    int best = -1, best_shared = 0;
    for (int i = 0; i < text.sentence_count(); ++i) {
        // intersect() changes the set it is called on. Here that is the temporary set of the
        // sentence's words, so the statement's own set stays whole for the next sentence.
        const int shared = static_cast<int>(words_of(text.sentences()[i].text).intersect(words).size());
        if (shared > best_shared) {
            best_shared = shared;
            best = i;
        }
    }
    return best;
}

// Whether a text says the opposite of tokens [first, last] of a sentence: it holds an antonym of
// one of their words, in the passage's form of the word or as it stands, and not the word itself.
bool turns_span(const Text& text, int sentence, int first, int last, const QString& statement) {
    const QSet<QString> said = words_of(statement);
    const Sentence& s = text.sentences()[sentence];
    // Both ends are clamped to the sentence's tokens. A last of -1, which an empty sentence gives,
    // means the loop does not run at all.
    for (int i = std::max(0, first); i <= last && i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        // A word that the statement repeats is passed over even if its antonym is there too:
        // against "prices rise", the text "prices rise and fall" is not turned by "rise".
        if (!t.is_content() || !t.entry || said.contains(t.lower)) continue;
        // A copy of the list, so that adding the fitted form below leaves the shared lexicon entry
        // as it was.
        QStringList forms = t.entry->antonyms;
        forms << fitting(text, {sentence, i, t.entry.get()}, t.entry->antonyms);
        for (const QString& a : forms)
            if (!a.contains(QLatin1Char(' ')) && said.contains(a.toLower())) return true;
    }
    return false;
}

// The denials of a text: "not", "never", "cannot", "-n't".
int denials_in(const QString& text) {
    // The word boundaries keep "nothing" and "notice" from counting. "cannot" needs its own
    // alternative because no boundary stands before its "not", and "n't" has none in front because
    // it follows a letter.
    static const QRegularExpression denial(QStringLiteral("\\b(?:not|never|cannot)\\b|n't\\b"), QRegularExpression::CaseInsensitiveOption);
    int n = 0;
    // The next() in the loop's step is what moves the iterator on; without it the loop would not
    // end.
    for (auto it = denial.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

// Whether a statement says the opposite of its sentence: an antonym of one of its words, or a
// denial it adds or takes away ("found" → "did not find").
bool turns(const Text& text, int sentence, const QString& statement) {
    if (sentence < 0) return false;
    // Only the numbers of denials are compared: "did not find" has one and "found" has none, so
    // they differ. With equal numbers the antonyms decide.
    if (denials_in(statement) != denials_in(text.sentences()[sentence].text)) return true;
    // The last index is inclusive, hence the size less one.
    return turns_span(text, sentence, 0, static_cast<int>(text.sentences()[sentence].tokens.size()) - 1, statement);
}

// Whether a choice says the opposite of the blank's original expression.
bool opposite_of_original(const Text& text, const QString& original, const QString& choice) {
    // indexOf() finds an empty string at position 0, so an unknown original has to be turned away
    // before the search.
    if (original.isEmpty()) return false;
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        // The search is exact, including case, and stays within one sentence. The first sentence
        // that holds the expression settles the result, and the later ones are not looked at.
        const qsizetype at = sentence.text.indexOf(original);
        if (at < 0) continue;
        int first = -1, last = -1;
        for (int t = 0; t < sentence.tokens.size(); ++t) {
            // Only tokens that lie wholly inside the expression count. With at 10 and a size of 8,
            // a token from 10 to 14 is in, while one from 15 to 20 is out because it ends past 18.
            if (sentence.tokens[t].start < at || sentence.tokens[t].end() > at + original.size()) continue;
            if (first < 0) first = t;
            last = t;
        }
        return first >= 0 && turns_span(text, s, first, last, choice);
    }
    return false;
}

// Gives an empty string for the -1 of matching_sentence, and choice_reason tests for that before
// it words some of its reasons.
QString source(const Text& text, int sentence) {
    return sentence < 0 ? QString() : quoted(text.sentences()[sentence].text, 10);
}

// Works in two passes: the answer's lines first fill a map from statement number to verdict, then
// each numbered line of the question gets one explanation. Because the map is keyed by number, the
// two texts need not list the statements in the same order.
QString true_false_explanation(const ItemContext& c, const ReviewRequest& r, bool korean) {
    static const QRegularExpression statement(QStringLiteral("^\\((\\d+)\\)\\s*(.*)$"));
    // Only the first letter of the verdict is read, so "(2) False" and "(2) F" both store false
    // for statement 2.
    static const QRegularExpression verdict(QStringLiteral("^\\((\\d+)\\)\\s*([TF])"));
    std::map<int, bool> truth;
    for (const QString& line : r.answer.split(QLatin1Char('\n')))
        if (const auto m = verdict.match(line.trimmed()); m.hasMatch()) truth[m.captured(1).toInt()] = m.captured(2) == QLatin1String("T");
    QStringList lines;
    for (const QString& line : r.question.split(QLatin1Char('\n'))) {
        const auto m = statement.match(line.trimmed());
        if (!m.hasMatch()) continue;
        const int n = m.captured(1).toInt();
        // The printed T / F mark is taken off before matching, so that only the statement's own
        // words are left in the text that is compared and checked for denials.
        const QString said = QString(m.captured(2)).remove(QStringLiteral("❮ T / F ❯")).trimmed();
        const int s = matching_sentence(c.text, said);
        // The row's own verdict comes before the guess from the passage. Testing count() first
        // also keeps the lookup from adding a false entry for a number that the answer does not
        // have.
        const bool is_true = truth.count(n) ? truth[n] : !turns(c.text, s, said);
        const QString where = source(c.text, s);
        if (korean)
            lines << QStringLiteral("(%1) 본문의 ‘%2’%3 %4.")
                         .arg(n)
                         .arg(where, is_true ? QStringLiteral("와 일치하므로") : QStringLiteral("와 맞지 않으므로"),
                              is_true ? QStringLiteral("True") : QStringLiteral("False"));
        else
            lines << QStringLiteral("(%1) The passage says, \"%2\" %3.")
                         .arg(n)
                         .arg(where, is_true ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // When the question has no numbered statement line, a single line resting on the topic
    // sentence is given, so the explanation is not left empty.
    if (lines.isEmpty()) lines << QStringLiteral("(1) 본문의 ‘%1’를 근거로 판단한다.").arg(source(c.text, c.text.topic_sentence()));
    return lines.join(QLatin1Char('\n'));
}

// The original expression of a blank: the passage's words where the question has its blank.
QString blank_original(const QString& passage, const QString& question) {
    // Uses the text on both sides of the blank as anchors and takes what the passage has between
    // them. For "He felt __________ at last" and the passage "He felt quite calm at last", the
    // first anchor ends at 7, the second starts at 19, and the trimmed text between is "quite
    // calm". An empty result means that the blank or an anchor was not found.
    const qsizetype blank = question.indexOf(QStringLiteral("__________"));
    if (blank < 0) return {};
    // Takes up to 24 characters and fewer near the start: a blank at 10 gives mid(0, 10), one at
    // 40 gives mid(16, 24). The cut may fall inside a word, which does no harm because the anchor
    // is searched as plain text.
    const QString before = question.mid(std::max<qsizetype>(0, blank - 24), std::min<qsizetype>(24, blank));
    // The ten skipped characters are the blank's underscores. The anchor ends with its line, so a
    // choice printed on the next line does not become part of it.
    const QString after = question.mid(blank + 10, 24).section(QLatin1Char('\n'), 0, 0);
    // The passage as the item printed it: without a teacher's "[[ ]]" around the blank.
    const QString plain = QString(passage).remove(QStringLiteral("[[")).remove(QStringLiteral("]]")).simplified();
    // The anchors are simplified like the passage, since a line break or double space left in one
    // of them would keep it from being found.
    const qsizetype from = plain.indexOf(before.simplified());
    if (from < 0) return {};
    const qsizetype start = from + before.simplified().size();
    // With nothing after the blank, the expression runs to the passage's end; searching for an
    // empty anchor would return start and give no words. The search begins at start so that the
    // same words earlier in the passage are not taken.
    const qsizetype end = after.trimmed().isEmpty() ? plain.size() : plain.indexOf(after.simplified(), start);
    return end < 0 ? QString() : plain.mid(start, end - start).trimmed();
}

// Words the reason for one choice. The order of the tests matters: the types with fixed wording
// return first, then the blank type, and what is left is judged by the sentence nearest to the
// choice.
QString choice_reason(const ItemContext& c, const ReviewRequest& r, const RowChoice& choice, bool right) {
    const QString& base = c.base_type;
    const int s = matching_sentence(c.text, choice.text);
    const QString where = source(c.text, s);
    // In this type the answer is the explanation that does not fit, so right goes with the wording
    // for a mismatch.
    if (base == QStringLiteral("밑줄의미"))
        return right ? QStringLiteral("정답. 밑줄 친 부분의 뜻과 맞지 않는 설명이다.")
                     : QStringLiteral("적절하다. 밑줄 친 부분의 뜻을 바르게 설명한다.");
    if (base == QStringLiteral("함축의미"))
        return right ? QStringLiteral("정답. 괄호 친 표현의 뜻을 글의 흐름에 맞게 풀어 썼다.")
                     : QStringLiteral("오답. 괄호 친 표현이 글에서 뜻하는 바와 다르다.");
    if (base == QStringLiteral("빈칸추론")) {
        const QString original = blank_original(r.passage, r.question);
        if (right)
            return original.isEmpty() ? QStringLiteral("정답. 빈칸 앞뒤의 흐름에 맞는다.")
                                      : QStringLiteral("정답. 빈칸에 들어갈 원문 ‘%1’%2 뜻이 같다.")
                                            .arg(original, particle(original, QStringLiteral("과"), QStringLiteral("와")));
        // opposite_of_original gives false for an empty original, so this wording is not reached
        // without an expression to quote.
        if (opposite_of_original(c.text, original, choice.text))
            return QStringLiteral("오답. 빈칸에 들어갈 원문 ‘%1’%2 반대되는 의미이다.")
                .arg(original, particle(original, QStringLiteral("과"), QStringLiteral("와")));
        return s >= 0 && !where.isEmpty() ? QStringLiteral("오답. 글의 다른 부분(‘%1’)의 내용으로 빈칸의 흐름에 맞지 않는다.").arg(where)
                                          : QStringLiteral("오답. 빈칸 앞뒤의 흐름에 맞지 않는다.");
    }
    const bool against = turns(c.text, s, choice.text);
    // The answer here is the statement that cannot be inferred, so the right choice is the one
    // said to lack support, and the others are said to follow from the passage.
    if (base == QStringLiteral("추론불가")) {
        if (right) return QStringLiteral("정답. %1 추론할 수 없다.").arg(where.isEmpty() ? QStringLiteral("본문에 근거가 없어")
                                                                                   : QStringLiteral("본문의 ‘%1’와 맞지 않아").arg(where));
        return QStringLiteral("추론 가능. 본문의 ‘%1’에서 알 수 있다.").arg(where);
    }
    // The right choice is settled before against is looked at. Otherwise a correct paraphrase that
    // adds a "not" could be explained as the opposite of the passage.
    if (right) return QStringLiteral("정답. 본문의 ‘%1’에서 알 수 있다.").arg(where);
    if (against) return QStringLiteral("오답. 본문의 ‘%1’와 반대된다.").arg(where);
    return QStringLiteral("오답. 본문에서 알 수 없는 내용이다.");
}

QString option_analysis(const ItemContext& c, const ReviewRequest& r) {
    const QSet<int> right = numbers_in(r.answer);
    QStringList lines{QStringLiteral("1. Option Analysis:")};
    for (const RowChoice& ch : choices_of(r.question))
        lines << QStringLiteral("%1 %2: %3").arg(circled(ch.number), ch.text, choice_reason(c, r, ch, right.contains(ch.number)));
    return lines.join(QLatin1Char('\n'));
}

// Explains the answer by the passage's main point and deals with the other choices together in one
// sentence, whose particle is fitted to the last numeral listed.
QString topic_explanation(const ItemContext& c, const ReviewRequest& r) {
    const QSet<int> right = numbers_in(r.answer);
    QStringList others;
    QString chosen;
    for (const RowChoice& ch : choices_of(r.question)) {
        if (right.contains(ch.number)) chosen = circled(ch.number) + QLatin1Char(' ') + ch.text;
        else others << circled(ch.number);
    }
    // If no printed choice matches the answer's numerals, the answer's own text stands in for the
    // chosen one.
    if (chosen.isEmpty()) chosen = r.answer.trimmed();
    return QStringLiteral("정답 %1: 글의 핵심 문장 ‘%2’의 내용을 담고 있다.\n%3%4 글의 일부 내용만 다루거나 글의 내용과 맞지 않는다.")
        .arg(chosen, point_quote(c.text, 10), others.join(QStringLiteral(", ")),
             others.isEmpty() ? QString() : particle(others.last(), QStringLiteral("은"), QStringLiteral("는")));
}

// The several-question types: their questions and answers again, with explanations anew.
QString several_questions(const ItemContext& c, const ReviewRequest& r, bool words) {
    // Anything before the line that starts with "(1) " is cut off, so the output begins with the
    // first question. The match may include the line break before it, which trimmed() removes.
    const qsizetype first = r.question.indexOf(QRegularExpression(QStringLiteral("(^|\\n)\\(1\\) ")));
    const QString questions = (first < 0 ? r.question : r.question.mid(first)).trimmed();
    static const QRegularExpression numbered(QStringLiteral("\\((\\d+)\\) ([①②③④])"));
    std::map<int, int> answers;
    for (auto it = numbered.globalMatch(r.answer); it.hasNext();) {
        const auto m = it.next();
        answers[m.captured(1).toInt()] = circled_number(m.captured(2).front());
    }
    // Captures the question's number, the rest of its line, and then the choices up to the next
    // opening parenthesis, which is where the following question's number begins.
    static const QRegularExpression block(QStringLiteral("\\((\\d+)\\) ([^\\n]*)\\n([^(]*)"));
    QStringList explanations, answer_lines;
    for (auto it = block.globalMatch(questions); it.hasNext();) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        // Zero stands for a question without an answer in the row, and it is tested below before
        // the numeral is looked up.
        const int right = answers.count(n) ? answers[n] : 0;
        answer_lines << QStringLiteral("(%1) %2").arg(n).arg(right ? circled(right) : QStringLiteral("①"));
        // The right choice's words: after its numeral, up to the next numeral or the line's end.
        const QString choices = m.captured(3);
        // For "① rise ② fall ③ stay" and answer 2, the numeral is at 7. The text from 8 on is cut
        // at ③, which leaves "fall".
        const qsizetype at = right ? choices.indexOf(circled(right)) : -1;
        QString choice = at < 0 ? QString() : choices.mid(at + 1).section(QRegularExpression(QStringLiteral("[①②③④]|\\n")), 0, 0).trimmed();
        if (words) {
            static const QRegularExpression quote(QStringLiteral("\"([^\"]+)\""));
            const QString word = quote.match(m.captured(2)).captured(1);
            // The quoted word is looked up first by its lemma as a plural noun, so that "results"
            // can be found under "result", and then in lower case as it stands. If both fail, the
            // explanation is written without a meaning.
            const KoreanWord* e = held_word(lemmatize(word, QStringLiteral("NNS")));
            if (!e) e = held_word(word.toLower());
            explanations << (e ? QStringLiteral("(%1) %2%3 %4 뜻으로, 문맥상 %5%6 알맞다.")
                                     .arg(n)
                                     .arg(word, particle(word, QStringLiteral("은"), QStringLiteral("는")), meaning_phrase(e->korean), choice,
                                          particle(choice, QStringLiteral("이"), QStringLiteral("가")))
                               : QStringLiteral("(%1) 문맥상 %2%3 알맞다.").arg(n).arg(choice, particle(choice, QStringLiteral("이"), QStringLiteral("가"))));
        } else {
            // The right choice is matched rather than the question, since its words are the ones
            // the passage has to support. Where none is shared, the topic sentence is quoted
            // instead.
            const int s = matching_sentence(c.text, choice);
            explanations << QStringLiteral("(%1) 본문의 ‘%2’를 근거로 %3%4 답이 된다.")
                                .arg(n)
                                .arg(source(c.text, s < 0 ? c.text.topic_sentence() : s), circled(right ? right : 1),
                                     particle(circled(right ? right : 1), QStringLiteral("이"), QStringLiteral("가")));
        }
    }
    return questions + QStringLiteral("\n\nAnswers:\n") + answer_lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nExplanations:\n") +
           explanations.join(QLatin1Char('\n'));
}

}  // namespace

QString make_reexplanation(const ReviewRequest& r) {
    const ItemContext c = context_for(r.sheet_type, r.passage, r.option, r.variant, QStringLiteral("재해설"));
    // An empty passage ends here, before the code below asks for a topic sentence or a point to
    // quote.
    if (c.text.sentence_count() == 0) return kErrorText;
    const QString& base = c.base_type;
    if (base == QStringLiteral("내용일치")) return true_false_explanation(c, r, false);
    if (base == QStringLiteral("내용일치(한)")) return true_false_explanation(c, r, true);
    if (base == QStringLiteral("어휘종합")) return several_questions(c, r, true);
    if (base == QStringLiteral("내용종합")) return several_questions(c, r, false);
    static const QStringList analysed = {QStringLiteral("밑줄의미"), QStringLiteral("함축의미"), QStringLiteral("빈칸추론"),
                                         QStringLiteral("추론"), QStringLiteral("추론불가")};
    // Only these types get a reason for each choice. A type named neither here nor above falls
    // through to the topic wording.
    if (analysed.contains(base)) return option_analysis(c, r);
    return topic_explanation(c, r);
}

// ---- extra choices ----

namespace {

// Both headings are written even when a list is empty. An empty string from the functions that
// call this therefore still means that they found no choices.
QString choice_lists(const QStringList& right, const QStringList& wrong) {
    QStringList lines{QStringLiteral("[정답 선지]")};
    for (const QString& x : right) lines << QStringLiteral("- ") + x;
    lines << QStringLiteral("[오답 선지]");
    for (const QString& x : wrong) lines << QStringLiteral("- ") + x;
    return lines.join(QLatin1Char('\n'));
}

// The choices the row's question prints ("① …"), each without its number: the passage above them
// holds a blank's own phrase and the phrases its wrong choices are taken from.
QSet<QString> printed_choices(const QString& question) {
    // The multiline option lets the pattern start at each line. The lazy group leaves trailing
    // spaces outside, which matters because from_fresh_items compares choices by their exact text.
    static const QRegularExpression numbered(QStringLiteral("^\\s*[①-⑤]\\s*(.+?)\\s*$"), QRegularExpression::MultilineOption);
    QSet<QString> out;
    for (auto it = numbered.globalMatch(question); it.hasNext();) out.insert(it.next().captured(1));
    return out;
}

// What the right list says where the type's right answer has no other wording than the row's own
// (the one point of the passage, its one blank): the teacher keeps the row's answer.
const QString kNoOtherRight = QStringLiteral("(새 정답 선지 없음: 문항의 정답 선지를 그대로 두십시오.)");
// Where the passage gives no wrong choice of the row's kind that the question does not print.
const QString kNoOtherWrong = QStringLiteral("(새 오답 선지 없음: 글에서 문항에 없는 오답 선지를 더 만들 수 없습니다.)");

// Fresh items of the type: their right and wrong choices that the row's question does not
// already print; `other_right` (the answer in the passage's own words) where no fresh item says
// the answer anew. Where only wrong choices are new, the right list says so; empty when no wrong
// choice is new.
QString from_fresh_items(const ReviewRequest& r, const std::function<ChoiceItem(ItemContext&)>& make, const QString& other_right = {}) {
    const QSet<QString> printed = printed_choices(r.question);
    QStringList right, wrong;
    // The given answer counts only if the question does not print it already. When it counts, the
    // loop below no longer waits for a fresh right choice, only for a wrong one.
    const bool other_new = !other_right.isEmpty() && !printed.contains(other_right);
    // At most six items are made, and the loop stops as soon as both sides have something to show.
    for (int attempt = 0; attempt < 6 && ((right.isEmpty() && !other_new) || wrong.isEmpty()); ++attempt) {
        // Six seeds are set aside for each variant, so that two variants do not share one: variant
        // 2 uses 12 to 17 and variant 3 uses 18 to 23. The context is built anew each time, as
        // make may change it.
        ItemContext c = context_for(r.sheet_type, r.passage, r.option, r.variant * 6 + attempt, QStringLiteral("추가선지"));
        const ChoiceItem item = make(c);
        for (int i = 0; i < item.choices.size(); ++i) {
            const QString& choice = item.choices[i];
            if (printed.contains(choice) || right.contains(choice) || wrong.contains(choice)) continue;
            (std::find(item.answers.begin(), item.answers.end(), i) != item.answers.end() ? right : wrong) << choice;
        }
    }
    if (right.isEmpty() && other_new) right << other_right;
    // An empty result tells make_extra_choices to go on to its fallbacks, even if a right choice
    // was found.
    if (wrong.isEmpty()) return {};
    return choice_lists(right.isEmpty() ? QStringList{kNoOtherRight} : right.mid(0, 2), wrong.mid(0, 3));
}

// The topic under another head: "how …" as "the way …", "why …" as "the reason …".
QString topic_said_again(const ItemContext& c) {
    // Both heads are four characters long with their space, hence mid(4): "how plants grow"
    // becomes "the way plants grow". A topic with another head comes back unchanged.
    const QString topic = topic_phrase(c);
    if (topic.startsWith(QLatin1String("how "))) return QStringLiteral("the way ") + topic.mid(4);
    if (topic.startsWith(QLatin1String("why "))) return QStringLiteral("the reason ") + topic.mid(4);
    return topic;
}

QString word_choices(const ItemContext& c) {
    QStringList right, wrong;
    // Asking for both synonyms and antonyms lets each word give one right and one wrong line, so
    // the two lists stay in step, up to three words.
    for (const WordSlot& w : known_words(c.text, [](const LexEntry& e) { return !e.synonyms.isEmpty() && !e.antonyms.isEmpty(); })) {
        if (right.size() == 3) break;
        right << QStringLiteral("%1 → %2").arg(w.entry->word, w.entry->synonyms.mid(0, 2).join(QStringLiteral(", ")));
        wrong << QStringLiteral("%1 → %2").arg(w.entry->word, w.entry->antonyms.mid(0, 2).join(QStringLiteral(", ")));
    }
    return right.isEmpty() ? QString() : choice_lists(right, wrong);
}

QString grammar_choices(const ItemContext& c) {
    QStringList right, wrong;
    // Each pair gives the correct form and its wrong counterpart, so both lists grow together and
    // stop at three.
    for (const auto& [r, w] : grammar_forms(c.text)) {
        if (right.size() == 3) break;
        right << r;
        wrong << w;
    }
    return right.isEmpty() ? QString() : choice_lists(right, wrong);
}

QString connective_choices(const ItemContext& c) {
    QStringList right, wrong;
    for (const QString& found : passage_connectives(c.text)) {
        // The group is used without a test, so each word that passage_connectives returns must
        // belong to a group.
        const ConnectiveGroup* g = group_of(found);
        for (const QString& m : g->members)
            if (m.compare(found, Qt::CaseInsensitive) != 0 && !right.contains(m)) right << m;
        // The groups are told apart by address, so group_of must point into the list that
        // connective_groups() returns; a pointer to a copy would let the word's own group in as a
        // wrong choice.
        for (const ConnectiveGroup& other : connective_groups())
            if (&other != g && wrong.size() < 3 && !wrong.contains(other.members.front())) wrong << other.members.front();
    }
    return right.isEmpty() ? QString() : choice_lists(right.mid(0, 3), wrong);
}

QString statement_choices(const ItemContext& c, const ReviewRequest& r, bool korean) {
    const std::vector<Statement> list = statements(c, 2, 1);
    if (list.empty()) return {};
    static const QRegularExpression numbered(QStringLiteral("(^|\\n)\\((\\d+)\\)"));
    // New statements are numbered after the question's highest number, and from 6 at the lowest: a
    // question that ends with (7) goes on with (8).
    int last = 5;
    for (auto it = numbered.globalMatch(r.question); it.hasNext();) last = std::max(last, it.next().captured(2).toInt());
    QStringList lines;
    for (const Statement& s : list) {
        // korean_statement gets last before the next line raises it, so it is given 5 for the
        // statement printed as (6).
        const QString text = korean ? korean_statement(s.text, last) : s.text;
        lines << QStringLiteral("(%1) %2 ❮ T / F ❯ - %3").arg(++last).arg(text, s.true_ ? QStringLiteral("True") : QStringLiteral("False"));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Picks the maker by the row's type and leaves out empty when the passage yields nothing. The
// steps at the end then fill it, so their order decides what such a row gets.
QString make_extra_choices(const ReviewRequest& r) {
    ItemContext c = context_for(r.sheet_type, r.passage, r.option, r.variant, QStringLiteral("추가선지"));
    if (c.text.sentence_count() == 0) return kErrorText;
    const QString& base = c.base_type;
    QString out;
    if (base == QStringLiteral("내용일치") || base == QStringLiteral("내용일치(한)")) {
        out = statement_choices(c, r, base == QStringLiteral("내용일치(한)"));
    } else if (base == QStringLiteral("빈칸추론")) {
        // The row's own blank, said again in other words, among new wrong phrases.
        const QString original = blank_original(r.passage, r.question);
        // The original serves twice: the lambda marks it so that fresh items can blank the same
        // words, and as the last argument it is the right choice to use if no fresh one turns up.
        out = from_fresh_items(
            r,
            [&original](ItemContext& fresh) {
                // The test for an empty original is needed because indexOf() would report it at 0
                // and a mark of no length would be set. When the words are not found, the marks
                // stay as context_for made them.
                const qsizetype at = original.isEmpty() ? -1 : fresh.text.plain().indexOf(original);
                if (at >= 0) fresh.marks.double_brackets = {{static_cast<int>(at), static_cast<int>(original.size()), original}};
                return blank_item(fresh);
            },
            original);
    } else if (base == QStringLiteral("함축의미")) {
        // The lazy group ends at the first closing pair, so with two marked phrases only the first
        // is taken. Without a mark the phrase is empty and no mark is set below.
        static const QRegularExpression bracketed(QStringLiteral("\\[\\[(.+?)\\]\\]"));
        const QString phrase = bracketed.match(r.question).captured(1);
        out = from_fresh_items(r, [&phrase](ItemContext& fresh) {
            const qsizetype at = phrase.isEmpty() ? -1 : fresh.text.plain().indexOf(phrase);
            if (at >= 0) fresh.marks.double_brackets = {{static_cast<int>(at), static_cast<int>(phrase.size()), phrase}};
            return implied_item(fresh);
        });
    } else if (base == QStringLiteral("제목")) {
        // The casing is applied before the call because the check against the printed titles
        // compares exact text.
        out = from_fresh_items(r, [](ItemContext& fresh) { return title_item(fresh); }, title_case(topic_said_again(c)));
    } else if (base == QStringLiteral("요지")) {
        out = from_fresh_items(r, [](ItemContext& fresh) { return gist_item(fresh, fresh.options.mode != 2); });
    } else if (base == QStringLiteral("추론") || base == QStringLiteral("추론불가")) {
        const bool cannot = base == QStringLiteral("추론불가");
        out = from_fresh_items(r, [cannot](ItemContext& fresh) { return inference_item(fresh, cannot, 1); });
    } else if (base.startsWith(QStringLiteral("어휘")) || base == QStringLiteral("빈칸암기") || base == QStringLiteral("동반의어") ||
               base == QStringLiteral("영영정의")) {
        out = word_choices(c);
    } else if (base.startsWith(QStringLiteral("어법"))) {
        out = grammar_choices(c);
    } else if (base == QStringLiteral("연결어")) {
        out = connective_choices(c);
    }
    // A row of a type of its own choices never takes a topic's: where the passage gives no new
    // choice of the row's kind, the memo says so.
    static const QStringList own_kind = {QStringLiteral("빈칸추론"), QStringLiteral("함축의미"), QStringLiteral("제목"),
                                         QStringLiteral("요지"), QStringLiteral("추론"), QStringLiteral("추론불가")};
    // This has to come before the topic fallback, which would otherwise fill the row. Types not in
    // the list, such as 연결어 without a connective in the passage, go on to the next step.
    if (out.isEmpty() && own_kind.contains(base)) out = choice_lists({kNoOtherRight}, {kNoOtherWrong});
    if (out.isEmpty()) out = from_fresh_items(r, [](ItemContext& fresh) { return topic_item(fresh); }, topic_said_again(c));
    // The last resort is the topic phrase alone as the right choice, with nothing under the wrong
    // heading, so the result still has both headings.
    if (out.isEmpty()) out = choice_lists({topic_phrase(c)}, {});
    return out;
}

}  // namespace sorvik::dev::items
