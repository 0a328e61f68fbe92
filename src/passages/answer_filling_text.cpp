// What the treatments of answer filling share: the regular expressions and circled numbers,
// lines of a text and their removal, the note lines, the option lines and answer lines of a
// question, and a section with its title and its result.
#include "passages/answer_filling_parts.h"

#include <algorithm>

namespace sorvik::passages::filling {

QRegularExpression re(const QString& pattern) { return QRegularExpression(pattern, kUnicode); }

// Every match of `pattern` replaced by `literal` as it stands (no back-references).
QString replaced(const QString& text, const QRegularExpression& pattern, const QString& literal) {
    QString out;
    int pos = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos) + literal;
        pos = m.capturedEnd();
    }
    return out + text.mid(pos);
}

QChar circled(int n) { return QChar(0x2460 + n - 1); }
int circled_value(QChar c) { return c.unicode() >= 0x2460 && c.unicode() <= 0x2464 ? c.unicode() - 0x2460 + 1 : 0; }
bool is_circled(QChar c) { return circled_value(c) > 0; }
// ①-⑤, or a digit 1-5 standing for the circled number of the same value.
int answer_value(QChar c) {
    if (is_circled(c)) return circled_value(c);
    if (c >= QLatin1Char('1') && c <= QLatin1Char('5')) return c.unicode() - '0';
    return 0;
}

int count_of(const QString& text, const QString& what) {
    int n = 0;
    for (int at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size())) ++n;
    return n;
}

QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n')); }
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

QString remove_circled_and_marks(QString text) {
    static const QRegularExpression circles(QStringLiteral("[①②③④⑤ㅁ]"));
    return text.remove(circles);
}

QString collapse_blanks(QString text) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]{2,}"));
    return text.replace(blanks, QStringLiteral(" "));
}

QString collapse_breaks(QString text) {
    static const QRegularExpression breaks(QStringLiteral("\n{2,}"));
    return text.replace(breaks, QStringLiteral("\n"));
}

QString without_lines(const QString& text, const std::function<bool(const QString&)>& drop) {
    QStringList kept;
    for (const QString& line : lines_of(text))
        if (!drop(line)) kept << line;
    return joined(kept);
}

QString note(const QString& text) {
    QStringList lines = lines_of(text);
    for (QString& l : lines) l.prepend(kNoteLine);
    return joined(lines);
}

// ---- option lines and answer lines

namespace {

bool section_has_circled_options(const QString& text) {
    for (const QString& line : lines_of(text))
        if (!line.isEmpty() && is_circled(line.front())) return true;
    return false;
}

// A line that begins with ①-⑤, or, where no line does, with one digit 1-5 followed by ".",
// ")" or a blank (so «1990, the …» stays passage text).
std::optional<OptionLine> option_line(const QString& line, bool circled_section) {
    static const QRegularExpression circled_re(QStringLiteral("^([①-⑤])\\s*(.*?)\\s*(ㅁ)?\\s*$"));
    static const QRegularExpression digit_re(QStringLiteral("^([1-5])(?:[.)]|\\s)\\s*(.*?)\\s*(ㅁ)?\\s*$"));
    const auto m = (circled_section ? circled_re : digit_re).match(line);
    if (!m.hasMatch()) return std::nullopt;
    return OptionLine{answer_value(m.captured(1).front()), m.captured(2).trimmed(), !m.captured(3).isEmpty()};
}

}  // namespace

std::vector<OptionLine> option_lines(const QString& text) {
    const bool circled_section = section_has_circled_options(text);
    std::vector<OptionLine> out;
    for (const QString& line : lines_of(text))
        if (auto o = option_line(line, circled_section)) out.push_back(*o);
    return out;
}

QString remove_option_lines(const QString& text) {
    const bool circled_section = section_has_circled_options(text);
    return without_lines(text, [&](const QString& line) { return option_line(line, circled_section).has_value(); });
}

// "정답" and, anywhere after it, the first of ①-⑤ or 1-5.
int answer_line_number(const QString& text) {
    static const QRegularExpression answer_re(QStringLiteral("정답[\\s\\S]*?([①②③④⑤1-5])"));
    const auto m = answer_re.match(text);
    return m.hasMatch() ? answer_value(m.captured(1).front()) : 0;
}

namespace {

bool begins_with_answer_char(const QString& line) { return !line.isEmpty() && answer_value(line.front()) > 0; }

}  // namespace

QString remove_answer_lines(const QString& text) {
    static const QRegularExpression own_answer(QStringLiteral("정답.*[①②③④⑤1-5]"));
    const QStringList lines = lines_of(text);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("정답"))) {
            out << lines[i];
            continue;
        }
        if (own_answer.match(lines[i]).hasMatch()) {
            out << QString();
            continue;
        }
        int next = i + 1;
        while (next < lines.size() && lines[next].trimmed().isEmpty()) ++next;
        if (next < lines.size() && begins_with_answer_char(lines[next].trimmed())) {
            out << QString();
            i = next;
            continue;
        }
        out << lines[i];
    }
    return joined(out);
}

// The marked circled number: ①-⑤ followed by optional blanks and the mark.
int marked_number(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("([①②③④⑤])\\s*ㅁ"));
    const auto m = marked.match(text);
    return m.hasMatch() ? circled_value(m.captured(1).front()) : 0;
}

// ---- sections

void split_title(Section& s) {
    const QString t = s.text.trimmed();
    if (!s.titled) {
        s.body = t;
        return;
    }
    const int nl = t.indexOf(QLatin1Char('\n'));
    s.title = nl < 0 ? t : t.left(nl);
    s.body = nl < 0 ? QString() : t.mid(nl + 1);
}

// The result of a section: the title line on top (when set aside), the text, the notes, a
// final line break; no "►".
QString section_result(const Section& s, bool title_aside, const QString& text, const QStringList& notes) {
    QString out;
    if (title_aside && s.titled) out += s.title + QLatin1Char('\n');
    out += text;
    for (const QString& n : notes) out += QStringLiteral("\n\n") + note(n);
    out += QLatin1Char('\n');
    return out.remove(kSectionMark);
}

Treated ends_silently() { return Treated{std::nullopt, true, {}}; }
Treated ends_with(const QString& warning) { return Treated{std::nullopt, true, warning}; }
Treated gives(const QString& result) { return Treated{result, false, {}}; }

// "정답", optional blanks, an optional ":" or "=", optional blanks and the answer.
int stated_answer(const QString& text) {
    static const QRegularExpression stated(QStringLiteral("정답\\s*[:=]?\\s*([1-5①②③④⑤])"));
    const auto m = stated.match(text);
    return m.hasMatch() ? answer_value(m.captured(1).front()) : 0;
}

// The rest of the first line that, trimmed, begins with the answer's circled number and white space.
std::optional<QString> chosen_option(const QString& text, int n) {
    for (const QString& line : lines_of(text)) {
        const QString t = line.trimmed();
        if (t.size() > 1 && t.front() == circled(n) && t.at(1).isSpace()) return t.mid(2);
    }
    return std::nullopt;
}

bool begins_trimmed_with_any(const QString& line, const QStringList& starts) {
    const QString t = line.trimmed();
    if (!t.isEmpty() && is_circled(t.front())) return true;
    return std::any_of(starts.begin(), starts.end(), [&](const QString& s) { return t.startsWith(s); });
}

}  // namespace sorvik::passages::filling
