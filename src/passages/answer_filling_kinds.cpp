// The kinds of question that answer filling knows, told apart by their stems and markers, and
// the treatment of each: the answer worked into the passage, and the stem, the options, the
// answer lines and the markers taken out. The two order kinds are in answer_filling_order.cpp.
#include "passages/answer_filling.h"
#include "passages/answer_filling_parts.h"

namespace sorvik::passages::filling {

namespace {

// Sorts a question section into a kind and rewrites it as a plain passage. kind_of decides from
// the text alone, and treat hands the section to the function for that kind. Where an answer is
// worked in, it is read while the option lines and the answer line are still present, and those
// lines are deleted afterwards, so the order of steps inside a treatment matters. The outcome is a
// Treated: a result, a dropped section, or an end to the whole operation. Treatments write into
// the Section they receive, and nothing but constant patterns is kept between calls.
const QString kBlankWarning = QStringLiteral(
    "빈칸추론 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");
const QString kInsertionWarning = QStringLiteral(
    "삽입 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");
const QString kGrammarWarning = QStringLiteral(
    "어법/어휘 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");

}  // namespace

bool has_abc(const QString& t) { return t.contains("(A)") && t.contains("(B)") && t.contains("(C)"); }
bool has_insertion_marker(const QString& t) { return t.contains(QStringLiteral("(①")) || t.contains(QStringLiteral("( ①")); }
bool has_arrow(const QString& t) { return t.contains(QStringLiteral("→")) || t.contains(QLatin1Char('>')); }

// The first test that holds wins, so the order is part of the rule. Paired blanks come before
// Blank because their passage has "___" too, Insertion before Grammar because its ① next to any
// arrow would pass as Grammar, and BoxedChoice before the order kinds because it also carries (A),
// (B) and (C).
Kind kind_of(const QString& t) {
    if (t.contains(QStringLiteral("요약"))) return Kind::Summary;
    if (t.contains(QStringLiteral("빈칸 (A), (B)"))) return Kind::PairedBlanks;
    // Six blanks in a row stand for a blank that was typed without underscores. Trimming first
    // keeps padding at either end of the text from counting.
    if (t.contains(QStringLiteral("___")) || t.trimmed().contains(QStringLiteral("      "))) return Kind::Blank;
    if (has_insertion_marker(t)) return Kind::Insertion;
    if (has_arrow(t) && (t.contains(QStringLiteral("①")) || t.contains(QStringLiteral("⒜")) || t.contains(QStringLiteral("(a)"))))
        return Kind::Grammar;
    if (t.contains(QStringLiteral("관계 없는 문장"))) return Kind::Irrelevant;
    if (t.contains(QStringLiteral("밑줄 친 부분이 가리키는 대상이")) || t.contains(QStringLiteral("가리키는 대상이 나머지")))
        return Kind::Reference;
    if (t.contains(QStringLiteral("각 네모 안에서"))) return Kind::BoxedChoice;
    if (has_abc(t) && !t.contains("(D)")) return Kind::OrderThree;
    if (has_abc(t) && t.contains("(D)")) return Kind::OrderFour;
    if (t.contains(QStringLiteral("일치"))) return Kind::ContentMatch;
    return Kind::Other;
}

namespace {

// The result of a kind whose body keeps its circled numbers and marks to the end: those removed
// and runs of blanks made one.
Treated gives_unmarked(const Section& s, const QString& body, const QStringList& notes) {
    // The numbers go before the blanks are collapsed, since taking ① out of "was ① found" leaves
    // two blanks side by side. The notes are passed on separately and are not touched by this.
    return gives(section_result(s, true, collapse_blanks(remove_circled_and_marks(body)).trimmed(), notes));
}

// Every line holding "(A)" is dropped. No answer is looked for, so no note about a missing one can
// arise.
Treated treat_summary(Section& s) {
    split_title(s);
    const QString rest = without_lines(s.body, [](const QString& l) { return l.contains("(A)"); }).trimmed();
    return gives(section_result(s, true, rest));
}

Treated treat_paired_blanks(Section& s) {
    split_title(s);
    QString body = without_lines(s.body, [](const QString& l) {
        return l.contains(QStringLiteral("글의")) || l.contains(QStringLiteral("윗글의")) || l.contains(QStringLiteral("빈칸"));
    });
    const int n = stated_answer(body);
    // Ending here stops the whole operation without a warning, not just this section. The same
    // happens below when the option is missing or does not split into two pieces.
    if (n == 0) return ends_silently();
    const auto option = chosen_option(body, n);
    if (!option) return ends_silently();
    QStringList pieces = option->split(re(QStringLiteral("\\s*-\\s*")));
    for (QString& p : pieces) p = p.trimmed();
    if (pieces.size() != 2) return ends_silently();
    // The label and its underscores are replaced together: with the option "② cause - effect",
    // "(A) ____" becomes "cause" and "(B) ____" becomes "effect".
    body = replaced(body, re(QStringLiteral("\\(A\\)\\s*_{3,}")), pieces[0]);
    body = replaced(body, re(QStringLiteral("\\(B\\)\\s*_{3,}")), pieces[1]);
    // begins_trimmed_with_any also accepts any line that starts with a circled number, so the
    // option lines go here too. This has to follow chosen_option, which reads them, and precede
    // the removal of the labels, by which the heading line is recognised.
    body = without_lines(body, [](const QString& l) {
        return begins_trimmed_with_any(l, {QStringLiteral("(A) - (B)"), QStringLiteral("정답")});
    });
    body.remove(QStringLiteral("(A)")).remove(QStringLiteral("(B)"));
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('/'));
    body.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    body = collapse_breaks(body).trimmed();
    return gives(section_result(s, true, body));
}

// The first letter decides, whatever its case: "idea" gives "an idea", "plan" gives "a plan". The
// callers pass an answer that is not empty.
QString with_article(const QString& answer) {
    const QChar first = answer.isEmpty() ? QChar() : answer.front().toLower();
    const bool vowel = QStringLiteral("aeiou").contains(first) && !first.isNull();
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + answer;
}

Treated treat_blank(Section& s) {
    // Only an untitled section can hold several questions by mistake here, and both the blank and
    // ① must occur more than once. The blank in front of "___" makes a long run of underscores
    // count once; without it nine underscores would count as three.
    if (!s.titled && ((count_of(s.text, QStringLiteral(" ___")) > 1 && count_of(s.text, QStringLiteral("①")) > 1) ||
                      (count_of(s.text, QStringLiteral("    ")) > 1 && count_of(s.text, QStringLiteral("①")) > 1)))
        return ends_with(kBlankWarning);
    // The title line is set aside first, so an item-id title never counts as an option line.
    split_title(s);
    QString body = s.body;
    std::optional<QString> answer;
    // A marked option takes precedence; the answer line is consulted only when no option carries
    // the mark.
    for (const OptionLine& o : option_lines(body))
        if (o.marked) {
            answer = o.text;
            break;
        }
    if (!answer) {
        if (const int n = answer_line_number(body); n > 0) {
            // The answer line goes before the options are read. A lone "③" under "정답" would
            // otherwise count as an option line and, being circled, would stop options written
            // "1." or "2)" from being recognised at all.
            body = remove_answer_lines(body);
            for (const OptionLine& o : option_lines(body))
                if (o.number == n) {
                    answer = o.text;
                    break;
                }
        }
    }
    QStringList notes;
    bool filled = false;
    // Without a usable answer the option lines stay in the body and only the note is added.
    if (answer && !answer->isEmpty()) {
        body = remove_option_lines(body);
        if (body.contains(QStringLiteral("___"))) {
            static const QRegularExpression with_an(QStringLiteral("a\\(n\\)\\s+_{3,}"));
            static const QRegularExpression run(QStringLiteral("_{3,}"));
            // The "a(n)" form is tried first so that the article is settled along with the blank:
            // "a(n) ____" with "idea" becomes "an idea". Only the first match is filled, and
            // replacing by position inserts the answer literally.
            const auto m = with_an.match(body);
            if (m.hasMatch()) body.replace(m.capturedStart(), m.capturedLength(), with_article(*answer));
            else if (const auto r = run.match(body); r.hasMatch()) body.replace(r.capturedStart(), r.capturedLength(), *answer);
            filled = true;
        } else if (body.contains(QStringLiteral("    "))) {
            // The run of blanks stands for the blank: one blank, the answer and one blank.
            static const QRegularExpression with_an(QStringLiteral("a\\(n\\)\\s{4,}"));
            static const QRegularExpression run(QStringLiteral("\\s{4,}"));
            const auto m = with_an.match(body);
            if (m.hasMatch()) body.replace(m.capturedStart(), m.capturedLength(), with_article(*answer) + QLatin1Char(' '));
            else if (const auto r = run.match(body); r.hasMatch())
                body.replace(r.capturedStart(), r.capturedLength(), QLatin1Char(' ') + *answer + QLatin1Char(' '));
            filled = true;
        }
    }
    if (!filled) notes << MISSING_ANSWER_NOTE;
    return gives(section_result(s, true, body.trimmed(), notes));
}

Treated treat_insertion(Section& s) {
    if (!s.titled && (count_of(s.text, QStringLiteral("(①)")) > 1 || count_of(s.text, QStringLiteral("( ① )")) > 1))
        return ends_with(kInsertionWarning);
    QString text = s.text;
    // The form with the full stop comes before the one without, which would otherwise leave a
    // stray "." behind. Each is first removed together with its line break, so no empty line is
    // left where the stem stood.
    for (const QString& stem : {QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오."),
                                QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오"),
                                QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?")}) {
        text.remove(stem + QLatin1Char('\n'));
        text.remove(stem);
    }
    if (text.contains(QStringLiteral("[["))) text.remove(QStringLiteral("[[")).remove(QStringLiteral("]]"));
    s.text = text;
    split_title(s);
    const QString body = s.body.trimmed();
    // The first line of the body is taken as the given sentence and all that follows as the
    // passage, which is why the stem must be gone by now.
    const int nl = body.indexOf(QLatin1Char('\n'));
    // Without a given sentence and a passage there is nothing to insert: the section stays as it is.
    if (nl < 0 || body.mid(nl + 1).trimmed().isEmpty()) return gives(section_result(s, true, body));
    const QString sentence = body.left(nl).trimmed();
    QString passage = body.mid(nl + 1);
    QStringList notes;
    static const QRegularExpression marked(QStringLiteral("\\(\\s*([①②③④⑤])\\s*ㅁ\\s*\\)"));
    bool answered = false;
    // A place marked in the passage, such as "( ③ ㅁ )", wins over the answer line. With "정답 ③"
    // instead, the answer line is removed and "(③)" is replaced by the sentence.
    if (marked.match(passage).hasMatch()) {
        passage = replaced(passage, marked, sentence);
        answered = true;
    } else if (const int n = answer_line_number(passage); n > 0) {
        passage = remove_answer_lines(passage);
        passage = replaced(passage, re(QStringLiteral("\\(\\s*%1\\s*\\)").arg(circled(n))), sentence);
        answered = true;
    }
    // The remaining places are removed only once the sentence is in; without an answer they stay,
    // so the passage still shows where it could go. ① to ④ take one following blank with them, so
    // "end. (②) Next" becomes "end. Next".
    if (answered) {
        passage.remove(re(QStringLiteral("\\( ?[①②③④] ?\\) ?")));
        passage.remove(re(QStringLiteral("\\( ?⑤ ?\\)")));
    } else {
        notes << MISSING_ANSWER_NOTE;
    }
    passage = passage.trimmed();
    passage.replace(QStringLiteral("  "), QStringLiteral(" "));
    return gives(section_result(s, true, passage, notes));
}

// The characters of a word of the grammar kind: letters, digits, "_", both apostrophes (' and
// ’), '"' and "!". Punctuation such as ". , ( ) -" ends a word.
const QString kWordCharacter = QStringLiteral("[\\p{L}\\p{N}_'\\x{2019}\"!]");
// One of the three words after an answer number, with the punctuation that clings to it
// ("colder.", "(applies)", "well-known"): the words are told apart by the white space between
// them. Possessive, so a long run of letters is never tried in pieces.
const QString kWord = QStringLiteral("(?:\\p{P}*+%1++)++\\p{P}*+").arg(kWordCharacter);

// The neighbours are tested against kWordCharacter because an apostrophe belongs to a word here:
// "it" is found in "(it)" but not in "it's". The old word is escaped and the new one inserted
// literally, so neither acts as a pattern.
QString replace_whole_word(QString text, const QString& old_word, const QString& new_word) {
    const QRegularExpression word_re(
        QStringLiteral("(?<!%1)%2(?!%1)").arg(kWordCharacter, QRegularExpression::escape(old_word)), kUnicode);
    return replaced(text, word_re, new_word);
}

Treated treat_grammar(Section& s) {
    if (!s.titled && count_of(s.text, QStringLiteral(">")) > 1) return ends_with(kGrammarWarning);
    split_title(s);
    QString body = s.body;
    const QString letters = QStringLiteral("abcde");
    // All numbering styles are brought to ①-⑤ first, for instance "(c)" and "⒞" to ③, because the
    // steps below look for circled numbers only.
    for (int i = 0; i < 5; ++i) {
        body.replace(QStringLiteral("(%1)").arg(letters.at(i)), QString(circled(i + 1)));
        body.replace(QChar(0x249C + i), circled(i + 1));  // ⒜ to ⒠
    }
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']'));

    // The correction line: the first line with an arrow; old and new expression around it.
    static const QRegularExpression arrow(QStringLiteral("->|→|>"));
    std::optional<std::pair<QString, QString>> correction;
    // This must run before the answer lines are removed, as the correction may stand on one of
    // them. The pattern covers "->" as a whole, so "is -> are" gives "is" and "are" rather than
    // "is -" and "are".
    for (const QString& line : lines_of(body)) {
        const auto m = arrow.match(line);
        if (!m.hasMatch()) continue;
        correction = std::make_pair(line.left(m.capturedStart()).trimmed(), line.mid(m.capturedEnd()).trimmed());
        break;
    }

    QStringList notes;
    // The three words after N, the correction worked into them as whole words; the mark case
    // needs both expressions, the answer-line case deletes the old word for an empty new one.
    auto correct_after = [&](int n, const QString& lead, bool empty_new_deletes) {
        const QRegularExpression target =
            re(QStringLiteral("%1\\s*(?:ㅁ\\s*)?(%2)\\s+(%2)\\s+(%2)").arg(circled(n), kWord));
        bool changed_word = false;
        if (const auto m = target.match(body); m.hasMatch()) {
            // The three words are rejoined with single blanks, so an old expression of two words
            // is found even across a line break. For "③ㅁ has been made" and "has → have" the body
            // gets "③ㅁ have been made". An expression that is not within these three words changes
            // nothing and leads to the note.
            QString words = QStringList{m.captured(1), m.captured(2), m.captured(3)}.join(QLatin1Char(' '));
            const bool usable = correction && !correction->first.isEmpty() &&
                                (empty_new_deletes || !correction->second.isEmpty());
            if (usable) {
                // A deleted word becomes a blank; the extra blanks around it are collapsed by
                // gives_unmarked.
                const QString new_word = correction->second.isEmpty() ? QStringLiteral(" ") : correction->second;
                const QString changed = replace_whole_word(words, correction->first, new_word);
                changed_word = changed != words;
                words = changed;
            }
            body = replaced(body, target, lead + QLatin1Char(' ') + words);
        }
        if (!changed_word) notes << MISSING_EXPRESSION_NOTE;
    };
    if (const int n = marked_number(body); n > 0) {
        correct_after(n, QString(circled(n)) + kMark, false);
    } else if (const int a = answer_line_number(body); a > 0) {
        body = remove_answer_lines(body);
        correct_after(a, QString(circled(a)), true);
    } else {
        notes << MISSING_ANSWER_NOTE;
    }
    // The arrow lines go last, after the correction has been read from them. Any line with "→" or
    // ">" is dropped, wherever it stands.
    body = without_lines(body, [](const QString& l) { return l.contains(QStringLiteral("→")) || l.contains(QLatin1Char('>')); });
    return gives_unmarked(s, body, notes);
}

Treated treat_irrelevant(Section& s) {
    split_title(s);
    QString body = s.body;
    QStringList notes;
    int n = marked_number(body);
    if (n == 0) {
        n = answer_line_number(body);
        if (n > 0) body = remove_answer_lines(body);
    }
    if (n == 0) {
        notes << MISSING_ANSWER_NOTE;
    } else if (const int from = body.indexOf(circled(n)); from >= 0) {
        // The sentence runs from its number up to the next one: for ③, everything from ③ to just
        // before ④. For ⑤, or when the next number does not follow, the search for a sentence end
        // below takes over.
        const int next = n < 5 ? body.indexOf(circled(n + 1), from + 1) : -1;
        int to = next;
        if (to < 0) {
            // The last numbered sentence goes to its own end, not the rest of the section.
            static const QRegularExpression sentence_end(QStringLiteral("[.?!][\"'’”)]?|\n"));
            const auto m = sentence_end.match(body, from + 1);
            to = m.hasMatch() ? m.capturedEnd() : body.size();
            // A line break that ends the sentence is kept, so the following line is not joined to
            // the previous one.
            if (m.hasMatch() && m.captured(0) == QStringLiteral("\n")) to = m.capturedStart();
        }
        body.remove(from, to - from);
    }
    return gives_unmarked(s, body, notes);
}

// The answer is not worked into the passage; its line is only removed, and the note is added when
// there is none.
Treated treat_reference(Section& s) {
    split_title(s);
    QString body = s.body;
    QStringList notes;
    if (answer_line_number(body) > 0) body = remove_answer_lines(body);
    else notes << MISSING_ANSWER_NOTE;
    return gives_unmarked(s, body, notes);
}

Treated treat_boxed_choice(Section& s) {
    split_title(s);
    QString body = without_lines(s.body, [](const QString& l) { return l.contains(QStringLiteral("각 네모 안에서")); });
    const int n = stated_answer(body);
    if (n == 0) return ends_silently();
    const auto option = chosen_option(body, n);
    if (!option) return ends_silently();
    // The separator is a dash with exactly one white space on each side, so the hyphen in
    // "well-known - what - found" does not split the first piece.
    const QStringList pieces = option->split(re(QStringLiteral("(?<!\\s)\\s-\\s(?!\\s)")));
    if (pieces.size() != 3) return ends_silently();
    const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < 3; ++i) {
        // The label and the bracket directly after it are replaced together: "(B)[that / what]"
        // becomes "what" when that is the second piece. The loose brackets and slashes can
        // therefore be removed only after this loop.
        body = replaced(body, re(QStringLiteral("\\(%1\\)\\[[^\\]]+\\]").arg(letters[i])), pieces[i]);
    }
    body = without_lines(body, [](const QString& l) {
        return begins_trimmed_with_any(l, {QStringLiteral("(A) - (B) - (C)"), QStringLiteral("정답")});
    });
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('/'));
    body.remove(re(QStringLiteral("\\([A-Z]\\)")));
    body.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    body = collapse_breaks(body).trimmed();
    return gives(section_result(s, true, body));
}

Treated treat_content_match(Section& s) {
    split_title(s);
    const QString body = without_lines(s.body, [](const QString& l) { return l.contains(QStringLiteral("일치")); }).trimmed();
    return gives(section_result(s, true, body));
}

Treated treat_other(Section& s) {
    // The length includes the "►", so a titled section of 20 characters or fewer is dropped, as is
    // every untitled one. Dropping it does not end the operation.
    if (s.titled && s.text.size() > 20) return gives(QString(s.text).remove(kSectionMark) + QLatin1Char('\n'));
    return Treated{};
}

}  // namespace

Treated treat(Section& s, Kind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators points out a
    // Kind added without a treatment.
    switch (kind) {
    case Kind::Summary: return treat_summary(s);
    case Kind::PairedBlanks: return treat_paired_blanks(s);
    case Kind::Blank: return treat_blank(s);
    case Kind::Insertion: return treat_insertion(s);
    case Kind::Grammar: return treat_grammar(s);
    case Kind::Irrelevant: return treat_irrelevant(s);
    case Kind::Reference: return treat_reference(s);
    case Kind::BoxedChoice: return treat_boxed_choice(s);
    case Kind::OrderThree: return treat_order_three(s);
    case Kind::OrderFour: return treat_order_four(s);
    case Kind::ContentMatch: return treat_content_match(s);
    case Kind::Other: return treat_other(s);
    }
    return Treated{};
}

}  // namespace sorvik::passages::filling
