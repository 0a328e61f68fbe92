#include "passages/splitter.h"

#include <map>

namespace sorvik::passages {

namespace {

bool is_hangul_syllable_for_split(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF; }

bool starts_with_any(const QString& line, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (line.startsWith(p)) return true;
    return false;
}

// Which rule decides passage-number lines in this split.
struct TitleTest {
    const SplitOptions& options;
    bool manual = false;
    QStringList prefixes;

    bool operator()(const QString& line) const {
        if (manual) return starts_with_any(line, prefixes);
        return is_title(line, options);
    }
};

TitleTest title_test(const SplitOptions& o) {
    TitleTest t{o, false, {}};
    if (o.rule == TitleRule::Manual) {
        t.prefixes = prefix_list(o.manual_prefixes);
        // Whole passages fall back to the automatic rule when no prefix is given; the other modes
        // take the rule as chosen, so no line is a passage-number line then.
        t.manual = o.mode != SplitMode::WholePassages || !t.prefixes.isEmpty();
    }
    return t;
}

SplitResult error(const QString& message) {
    SplitResult r;
    r.format_error = message;
    return r;
}

SplitResult split_whole(const QStringList& lines, const TitleTest& title) {
    SplitResult r;
    std::optional<QString> current;
    QStringList body;
    for (const QString& line : lines) {
        if (title(line)) {
            QString id = line;
            id.remove(QLatin1Char('\t'));
            if (current) {
                r.rows.push_back({*current, body.join(QLatin1Char('\n'))});
                body.clear();
            }
            current = id;
        } else {
            body << line;
        }
    }
    if (current && !body.isEmpty()) r.rows.push_back({*current, body.join(QLatin1Char('\n'))});
    if (r.rows.empty()) return error(NO_TITLE_MESSAGE);
    return r;
}

SplitResult split_per_line(const QStringList& lines, const TitleTest& title) {
    std::vector<bool> is_title_line(lines.size());
    std::map<QString, int> counts;
    {
        std::optional<QString> current;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            is_title_line[i] = title(lines[i]);
            if (is_title_line[i]) {
                current = lines[i];
                counts.try_emplace(lines[i], 0);
            } else if (current) {
                ++counts[*current];
            }
        }
    }
    SplitResult r;
    std::optional<QString> current;
    int counter = 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (is_title_line[i]) {
            current = lines[i];
            counter = 1;
            continue;
        }
        if (!current) return error(NO_FIRST_TITLE_MESSAGE);
        QString name = *current;
        if (counts[*current] > 1) name += QStringLiteral(" (%1)").arg(counter);
        r.rows.push_back({name, lines[i].trimmed()});
        ++counter;
    }
    if (r.rows.empty()) return error(NO_TITLE_MESSAGE);
    return r;
}

SplitResult split_by_limit(const QStringList& lines, const TitleTest& title, long long limit) {
    const qsizetype n = lines.size();
    std::vector<bool> is_title_line(n);
    std::vector<int> words(n);
    for (qsizetype i = 0; i < n; ++i) {
        is_title_line[i] = title(lines[i]);
        words[i] = word_count(lines[i]);
    }
    SplitResult r;
    bool any_title = false;
    bool any_chunk = false;
    std::optional<QString> current;
    int counter = 0;
    qsizetype i = 0;
    while (i < n) {
        if (is_title_line[i]) {
            any_title = true;
            qsizetype body = 0;
            for (qsizetype j = i + 1; j < n && !is_title_line[j]; ++j) ++body;
            if (body == 1) {
                r.rows.push_back({lines[i].trimmed(), lines[i + 1]});
                current = lines[i];
                i += 2;
            } else {
                current = lines[i];
                counter = 0;
                ++i;
            }
            continue;
        }
        // A chunk: this line, then the next ones while the total stays below the limit.
        QStringList chunk{lines[i]};
        long long total = words[i];
        qsizetype j = i;
        while (j + 1 < n && total < limit && !is_title_line[j + 1]) {
            ++j;
            chunk << lines[j];
            total += words[j];
        }
        any_chunk = true;
        if (!current) return error(NO_FIRST_TITLE_MESSAGE);
        const int s = counter + 1;
        counter += static_cast<int>(chunk.size());
        const int e = counter;
        const QString mark = s == e ? QStringLiteral("(%1)").arg(s) : QStringLiteral("(%1-%2)").arg(s).arg(e);
        r.rows.push_back({(*current + QLatin1Char(' ') + mark).trimmed(), chunk.join(QLatin1Char('\n'))});
        i = j + 1;
    }
    if (!any_title && !any_chunk) return error(NO_TITLE_MESSAGE);
    return r;
}

}  // namespace

int word_count(const QString& line) {
    int count = 0;
    bool in_word = false;
    for (QChar c : line) {
        const bool space = c.isSpace();
        if (!space && !in_word) ++count;
        in_word = !space;
    }
    return count;
}

QStringList prefix_list(const QString& box_text, bool keep_lines_as_typed) {
    QStringList out;
    for (const QString& line : box_text.trimmed().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        out << (keep_lines_as_typed ? line : line.trimmed());
    }
    return out;
}

long long whole_number_or(const QString& text, long long fallback) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

bool is_title(const QString& line, const SplitOptions& o) {
    const QString t = line.trimmed();
    if (o.no_period && t.endsWith(QLatin1Char('.'))) return false;
    if (o.no_exclamation && t.endsWith(QLatin1Char('!'))) return false;
    if (o.no_question && t.endsWith(QLatin1Char('?'))) return false;
    return word_count(line) < whole_number_or(o.title_word_limit, 10);
}

QString normalize_quotations(const QString& line) {
    QString s = line;
    s.replace(QChar(0x201C), QLatin1Char('"')).replace(QChar(0x201D), QLatin1Char('"'));
    s.replace(QChar(0x2018), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\'')).replace(QLatin1Char('`'), QLatin1Char('\''));
    return s;
}

QStringList get_allowed_prefixes(const SplitOptions& o) {
    QStringList allowed = prefix_list(o.korean_exceptions);
    if (o.rule == TitleRule::Manual) allowed << prefix_list(o.manual_prefixes);
    return allowed;
}

bool is_korean_unless_allowed(const QString& line, const QStringList& allowed_prefixes) {
    if (line.isEmpty() || !is_hangul_syllable_for_split(line.front())) return false;
    return !starts_with_any(line, allowed_prefixes);
}

QStringList clean_lines(const QString& text, const SplitOptions& o) {
    QString t = text;
    t.replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0x2029), QLatin1Char('\n'));
    t.remove(QChar(0x000C));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    for (char16_t c : {u'\u200B', u'\u200C', u'\u200D', u'\uFEFF'}) t.remove(QChar(c));

    QStringList deletion{QStringLiteral("→")};
    deletion << prefix_list(o.extra_delete_prefixes, true);
    QStringList kept;
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || starts_with_any(trimmed, deletion)) continue;
        kept << normalize_quotations(line);
    }
    if (o.delete_korean) {
        const QStringList allowed = get_allowed_prefixes(o);
        QStringList out;
        for (const QString& line : kept)
            if (!is_korean_unless_allowed(line, allowed)) out << line;
        kept = out;
    }
    return kept;
}

SplitResult split_passages(const QString& text, const SplitOptions& o) {
    const QStringList lines = clean_lines(text, o);
    const TitleTest title = title_test(o);
    switch (o.mode) {
    case SplitMode::PerLine: return split_per_line(lines, title);
    case SplitMode::ByWordLimit: return split_by_limit(lines, title, whole_number_or(o.word_limit, 150));
    case SplitMode::WholePassages: break;
    }
    return split_whole(lines, title);
}

QString trimmed_lines(const QString& passage) {
    QStringList lines = passage.split(QLatin1Char('\n'));
    for (QString& l : lines) l = l.trimmed();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace sorvik::passages
