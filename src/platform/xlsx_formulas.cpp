// References in formulas (xlsx_sheet.h): the scan that finds the rows a formula refers to on its own
// sheet (what a moved row's formula may carry along), the shift of every relative reference by
// rows and columns, the sheet names of references changed when a sheet is renamed, and the shared
// formulas of a sheet written out cell by cell with it (a column filled down is stored as one
// formula and its cells refer to it). The moves themselves are xlsx_row_moves.cpp's; the parts a
// rename rewrites with these formulas xlsx_sheet_renames.cpp's.
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <functional>

namespace sorvik::platform::xlsx::detail {

namespace {

bool word_char(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\' || c == u'?';
}

bool ascii_letter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

// A word of a formula as a reference: where its column letters and its row number's digits stand
// in the word, and what they name.
struct WordRef {
    bool column_only = false;  // "B", "$B": one end of a range of whole columns
    bool row_only = false;     // "12", "$12": one end of a range of whole rows
    bool cell = false;         // "B12", "$B$12"
    qsizetype letters_at = 0, letters = 0;  // within the word; no letters for a row number
    qsizetype digits_at = 0;   // within the word; to its end
    bool absolute_column = false;
    bool absolute_row = false;
    int column = 0;
    int row = 0;
};

std::optional<WordRef> word_ref(QStringView w) {
    WordRef r;
    qsizetype i = 0;
    if (i < w.size() && w[i] == u'$') ++i;
    r.letters_at = i;
    while (i < w.size() && ascii_letter(w[i])) ++i;
    r.letters = i - r.letters_at;
    if (r.letters > 3) return std::nullopt;
    if (r.letters > 0) {
        r.column = parse_column_letters(w.mid(r.letters_at, r.letters).toLatin1().toStdString());
        if (r.column == 0) return std::nullopt;
        r.absolute_column = r.letters_at > 0;
    }
    if (i == w.size()) {
        if (r.letters == 0) return std::nullopt;
        r.column_only = true;
        return r;
    }
    if (w[i] == u'$') {
        r.absolute_row = true;
        ++i;
    } else if (r.letters == 0 && w[0] == u'$') {
        r.absolute_row = true;
    }
    r.digits_at = i;
    long row = 0;
    for (; i < w.size(); ++i) {
        if (!digit(w[i])) return std::nullopt;
        row = row * 10 + (w[i].unicode() - u'0');
        if (row > kMaxRows) return std::nullopt;
    }
    if (r.digits_at == w.size() || row < 1) return std::nullopt;
    r.row = static_cast<int>(row);
    (r.letters > 0 ? r.cell : r.row_only) = true;
    return r;
}

// Where the parts of a formula that start at f[i] end: a text in double quotes ("" inside it
// is a quote), a sheet name in single quotes ('' inside it is an apostrophe; the name without them
// into `name`), an error value such as #REF! or #N/A, and brackets with the brackets inside them.
qsizetype text_end(QStringView f, qsizetype i) {
    for (++i; i < f.size(); ++i) {
        if (f[i] != u'"') continue;
        if (i + 1 < f.size() && f[i + 1] == u'"') ++i;
        else break;
    }
    return i + 1;
}

qsizetype quoted_end(QStringView f, qsizetype i, QString& name) {
    for (++i; i < f.size(); ++i) {
        if (f[i] == u'\'') {
            if (i + 1 < f.size() && f[i + 1] == u'\'') ++i;
            else break;
        }
        name += f[i];
    }
    return i + 1;
}

qsizetype error_end(QStringView f, qsizetype i) {
    for (++i; i < f.size() && (word_char(f[i]) || f[i] == u'/'); ++i) {}
    if (i < f.size() && (f[i] == u'!' || f[i] == u'?')) ++i;
    return i;
}

qsizetype brackets_end(QStringView f, qsizetype i) {
    for (int depth = 0; i < f.size(); ++i) {
        if (f[i] == u'[') ++depth;
        else if (f[i] == u']' && --depth == 0) break;
    }
    return i + 1;
}

// A reference found in a formula: the word at `at`, what it names, and on which sheet.
struct FoundRef {
    qsizetype at = 0;
    QStringView word;
    WordRef ref;
    bool own_sheet = false;  // no sheet named, or the sheet whose name was given
    bool range_end = false;  // the second end of a range
};

// Calls `found` on every reference of the formula (cells, and the ends of ranges of whole rows or
// columns), on this sheet or another. True when the formula names what is not known here: a
// defined name, a table's column or another workbook.
bool walk_references(QStringView f, const QString& sheet, const std::function<void(const FoundRef&)>& found) {
    bool unknown = false;
    const qsizetype n = f.size();
    // The sheet named before the reference at hand: none, this sheet, or another one.
    enum class Qualifier { None, This, Other } qualifier = Qualifier::None;
    const auto name_qualifier = [&](QStringView name) {
        return !sheet.isEmpty() && name.compare(sheet, Qt::CaseInsensitive) == 0 ? Qualifier::This : Qualifier::Other;
    };
    bool after_word = false;  // the character before is the end of a word (a table's name before "[")
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"') {  // a text
            i = text_end(f, i);
            after_word = false;
            continue;
        }
        if (c == u'\'') {  // a quoted sheet name
            QString name;
            i = quoted_end(f, i, name);
            if (i < n && f[i] == u'!') {
                ++i;
                qualifier = name.startsWith(u'[') ? Qualifier::Other : name_qualifier(name);
            } else {
                unknown = true;
            }
            after_word = false;
            continue;
        }
        if (c == u'#') {  // an error value
            i = error_end(f, i);
            after_word = false;
            continue;
        }
        if (c == u'[') {
            // A table's column ("Table1[Score]") or another workbook ("[1]Sheet1!A1").
            if (after_word) unknown = true;
            i = brackets_end(f, i);
            qualifier = Qualifier::Other;
            after_word = !after_word;  // "[1]" goes on with the sheet's name
            continue;
        }
        if (!word_char(c)) {
            if (c != u':') qualifier = Qualifier::None;
            after_word = false;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && word_char(f[j])) ++j;
        const QStringView word = f.mid(i, j - i);
        if (j < n && f[j] == u'!') {  // an unquoted sheet name
            qualifier = after_word && qualifier == Qualifier::Other ? Qualifier::Other : name_qualifier(word);
            i = j + 1;
            after_word = false;
            continue;
        }
        if (j < n && (f[j] == u'(' || f[j] == u'[')) {  // a function, or a table's column
            if (f[j] == u'[') unknown = true;
            i = j;
            after_word = true;
            continue;
        }
        const std::optional<WordRef> ref = word_ref(word);
        const bool starts_range = j < n && f[j] == u':';
        const bool ends_range = i > 0 && f[i - 1] == u':';
        const bool in_range = starts_range || ends_range;
        if (ref && (ref->cell || ((ref->row_only || ref->column_only) && in_range))) {
            found({i, word, *ref, qualifier != Qualifier::Other, ends_range});
        } else if (digit(word[0]) || (word.size() > 1 && word[0] == u'.' && digit(word[1]))) {
            // a number; "1.5E+3" goes on after the sign as another number
        } else if (word.compare(u"TRUE", Qt::CaseInsensitive) != 0 && word.compare(u"FALSE", Qt::CaseInsensitive) != 0) {
            unknown = true;  // a defined name (or a name of LET or LAMBDA): its rows are not known here
        }
        if (!ends_range && !starts_range) qualifier = Qualifier::None;
        i = j;
        after_word = true;
    }
    return unknown;
}

}  // namespace

FormulaScan scan_formula(QStringView f, const QString& sheet) {
    FormulaScan out;
    out.unknown = walk_references(f, sheet, [&](const FoundRef& r) {
        if (!r.own_sheet || r.ref.column_only) return;  // whole columns: no rows
        out.refs.push_back({r.at + r.ref.digits_at, r.word.size() - r.ref.digits_at, r.ref.row, r.ref.absolute_row, r.range_end});
    });
    return out;
}

std::optional<QString> shifted_formula(QStringView f, int rows, int columns) {
    QString out;
    qsizetype copied = 0;  // what of `f` is in `out`
    bool fits = true;
    walk_references(f, QString(), [&](const FoundRef& r) {
        const WordRef& w = r.ref;
        QString word = r.word.toString();
        // The row number first: it stands after the letters, whose length may change.
        if (!w.column_only && !w.absolute_row && rows != 0) {
            const int row = w.row + rows;
            fits = fits && row >= 1 && row <= kMaxRows;
            word.replace(w.digits_at, word.size() - w.digits_at, QString::number(row));
        }
        if (!w.row_only && !w.absolute_column && columns != 0) {
            const int column = w.column + columns;
            fits = fits && column >= 1 && column <= kMaxColumns;
            std::string letters;
            if (fits) append_column_letters(letters, column);
            word.replace(w.letters_at, w.letters, QString::fromLatin1(letters));
        }
        out += f.mid(copied, r.at - copied);
        out += word;
        copied = r.at + r.word.size();
    });
    if (!fits) return std::nullopt;
    out += f.mid(copied);
    return out;
}

// ---- a renamed sheet

namespace {

bool name_equals(QStringView a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "A1", "xfd1048576": one to three letters and a row number, as a cell reference reads.
bool reads_as_a1(const QString& name) {
    qsizetype i = 0;
    while (i < name.size() && ascii_letter(name[i])) ++i;
    if (i == 0 || i > 3 || i == name.size()) return false;
    for (qsizetype j = i; j < name.size(); ++j)
        if (!digit(name[j])) return false;
    return true;
}

// "R", "C", "RC", "R1C1", "r2", "C10": a row, a column or a cell in the other notation.
bool reads_as_r1c1(const QString& name) {
    qsizetype i = 0;
    const auto part = [&](QChar letter) {
        if (i >= name.size() || name[i].toUpper() != letter) return false;
        for (++i; i < name.size() && digit(name[i]); ++i) {}
        return true;
    };
    const bool row = part(u'R');
    const bool column = part(u'C');
    return (row || column) && i == name.size();
}

// The sheet names of a reference before its "!": one, or the two ends of a range of sheets
// ("Sheet1:Sheet3"), written back quoted when one of them needs it.
QString qualifier_text(const QStringList& ends) {
    bool quote = false;
    for (const QString& e : ends) quote = quote || sheet_name_needs_quotes(e);
    QString joined = ends.join(u':');
    if (!quote) return joined;
    joined.replace(u'\'', QStringLiteral("''"));
    return u'\'' + joined + u'\'';
}

}  // namespace

bool sheet_name_needs_quotes(const QString& name) {
    if (name.isEmpty() || name[0].isDigit()) return true;
    for (const QChar c : name)
        if (!c.isLetter() && !c.isDigit() && c != u'_' && c != u'.') return true;
    return reads_as_a1(name) || reads_as_r1c1(name);
}

std::optional<QString> renamed_sheet_formula(QStringView f, const QString& old_name, const QString& new_name) {
    QString out;
    qsizetype copied = 0;  // what of `f` is in `out`
    bool changed = false;
    // The sheet names at f[from, to) (without the "!"), `ends` read from them, put right when one
    // of them is the renamed sheet.
    const auto qualifier = [&](qsizetype from, qsizetype to, QStringList ends) {
        bool names_it = false;
        for (QString& e : ends)
            if (name_equals(e, old_name)) {
                e = new_name;
                names_it = true;
            }
        if (!names_it) return;
        out += f.mid(copied, from - copied);
        out += qualifier_text(ends);
        copied = to;
        changed = true;
    };
    const qsizetype n = f.size();
    bool after_bracket = false;  // "[1]Sheet1!A1": a sheet of another workbook
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"') {  // a text
            i = text_end(f, i);
            after_bracket = false;
            continue;
        }
        if (c == u'\'') {  // a quoted sheet name
            const qsizetype from = i;
            QString name;
            i = quoted_end(f, i, name);
            // Sheet names hold no brackets: one inside names another workbook ('[1]Sheet1'!A1,
            // 'C:\folder\[book.xlsx]Sheet1'!A1).
            if (i < n && f[i] == u'!' && !after_bracket && !name.contains(u'['))
                qualifier(from, i, name.split(u':'));
            after_bracket = false;
            continue;
        }
        if (c == u'#') {  // an error value
            i = error_end(f, i);
            after_bracket = false;
            continue;
        }
        if (c == u'[') {  // another workbook ("[1]"), or a table's column ("Table1[Score]")
            i = brackets_end(f, i);
            after_bracket = true;
            continue;
        }
        if (!word_char(c)) {
            after_bracket = false;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && word_char(f[j])) ++j;
        if (j < n && f[j] == u'!') {  // an unquoted sheet name
            if (!after_bracket) qualifier(i, j, {f.mid(i, j - i).toString()});
            i = j + 1;
        } else if (const std::optional<WordRef> end = word_ref(f.mid(i, j - i));
                   j + 1 < n && f[j] == u':' && word_char(f[j + 1]) && !(end && (end->cell || end->row_only))) {
            // A range of sheets ("Sheet1:Sheet3!A1"); a range of cells ("A1:Sheet1!B2", whose
            // second end names its own sheet) goes on at the ":".
            qsizetype k = j + 1;
            while (k < n && word_char(f[k])) ++k;
            if (k < n && f[k] == u'!') {
                if (!after_bracket) qualifier(i, k, {f.mid(i, j - i).toString(), f.mid(j + 1, k - j - 1).toString()});
                i = k + 1;
            } else {
                i = j;
            }
        } else {
            i = j;
        }
        after_bracket = false;
    }
    if (!changed) return std::nullopt;
    out += f.mid(copied);
    return out;
}

// ---- shared formulas

void SharedFormulas::add_master(unsigned index, QString formula, int row, int column) {
    masters_.emplace(index, Master{std::move(formula), row, column});
}

void SharedFormulas::add_use(unsigned index, std::size_t row_entry, std::size_t cell_entry, int row, int column) {
    uses_.push_back({index, row_entry, cell_entry, row, column});
}

void SharedFormulas::join(SharedFormulas&& later, std::size_t row_offset) {
    for (auto& [index, master] : later.masters_) masters_.emplace(index, std::move(master));
    for (Use u : later.uses_) {
        u.row_entry += row_offset;
        uses_.push_back(u);
    }
}

bool SharedFormulas::write_out(Sparse<Row>& rows) const {
    bool all = true;
    for (const Use& u : uses_) {
        const auto m = masters_.find(u.index);
        std::optional<QString> formula;
        if (m != masters_.end()) formula = shifted_formula(m->second.formula, u.row - m->second.row, u.column - m->second.column);
        if (!formula) {
            all = false;  // the cell keeps its result only
            continue;
        }
        Row& row = (rows.begin() + static_cast<std::ptrdiff_t>(u.row_entry))->value;
        (row.begin() + static_cast<std::ptrdiff_t>(u.cell_entry))->value.formula = std::move(*formula);
    }
    return all;
}

}  // namespace sorvik::platform::xlsx::detail
