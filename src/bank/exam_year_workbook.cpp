/*
 * Turns the bytes of a year workbook into rows and works out the grade, month and id-prefix texts
 * used to pick exams from them. read_exam_year_workbook opens the bytes, checks for the waiting
 * sheet and moves the cells of each row with a filled column A into an ExamRow. exam_months then
 * reads the months out of the ids, month_label and month_of_label convert between month and menu
 * text, and exam_prefix builds the start of the ids to search for.
 */
#include "bank/exam_year_workbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace sorvik::bank {

namespace xlsx = platform::xlsx;

// Columns count from 0 here but from 1 in the cells. The static empty text gives a missing cell
// something that the returned reference can point to.
const QString& ExamRow::value(int column) const {
    static const QString empty;
    const xlsx::Cell* c = cells.find(column + 1);
    return c ? c->text : empty;
}

QStringList ExamRow::values() const {
    // One walk over the held cells instead of a search per column.
    return cells.texts(std::max<int>(cells.last_column(), EXAM_ROW_COLUMNS));
}

ExamRow ExamRow::of_texts(int row, const QStringList& texts, bool id_is_text) {
    ExamRow r;
    r.row = row;
    r.id_is_text = id_is_text;
    for (int i = 0; i < texts.size(); ++i) r.cells.at(i + 1) = xlsx::Cell::make_text(texts[i]);
    // An empty list still gets a cell in column A, which keeps the rule that a row has cells.
    if (r.cells.empty()) r.cells.at(1) = xlsx::Cell{};
    return r;
}

ExamYearRead read_exam_year_workbook(const QByteArray& bytes, const xlsx::Limits& limits) {
    ExamYearRead out;
    auto wb = xlsx::Workbook::open_bytes(bytes, limits);
    if (!wb) {
        out.failure = ExamReadFailure::Unreadable;
        return out;
    }
    // Asked before reading, so that a missing sheet is told apart from one that cannot be read.
    if (wb->sheet_index(BANK_WAITING_SHEET) < 0) {
        out.failure = ExamReadFailure::NoWaitingSheet;
        return out;
    }
    auto content = wb->read_sheet(BANK_WAITING_SHEET);
    if (!content) {
        out.failure = ExamReadFailure::Unreadable;
        return out;
    }
    out.rows.reserve(content->rows.count());
    for (auto& [number, cells] : content->rows) {
        const xlsx::Cell* a = cells.find(1);
        if (!a || a->text.isEmpty()) continue;
        ExamRow row;
        row.row = number;
        // `a` points into `cells`, so its type is taken before the cells are moved away.
        row.id_is_text = a->type == xlsx::CellType::Text;
        row.cells = std::move(cells);
        out.rows.push_back(std::move(row));
    }
    return out;
}

QString grade_of_label(const QString& label) {
    const int i = GRADE_LABELS.indexOf(label);
    return i < 0 ? QString() : QStringLiteral("고%1").arg(i + 1);
}

namespace {
// isDigit also accepts digits of other scripts; the bound at 0x80 leaves just 0 to 9.
bool two_digits(QStringView s) { return s.size() == 2 && s[0].isDigit() && s[1].isDigit() && s[0] < u'\x80' && s[1] < u'\x80'; }
}  // namespace

QStringList exam_months(const std::vector<ExamRow>& rows, const QString& year, const QString& grade) {
    const QString yy = year.right(2);
    std::set<int> months;
    for (const ExamRow& row : rows) {
        if (!row.id_is_text) continue;
        const QString& id = row.id();
        // Only the first three parts matter: find them without splitting the whole id.
        const qsizetype a = id.indexOf(u'-');
        if (a < 0) continue;
        const qsizetype b = id.indexOf(u'-', a + 1);
        if (b < 0) continue;
        const qsizetype c = id.indexOf(u'-', b + 1);
        const QStringView first = QStringView(id).left(a);
        const QStringView second = QStringView(id).mid(a + 1, b - a - 1);
        // Without a third dash the rest of the id is the grade: "24-03-고1" counts like
        // "24-03-고1-18".
        const QStringView third = c < 0 ? QStringView(id).mid(b + 1) : QStringView(id).mid(b + 1, c - b - 1);
        if (first != yy || third != grade || !two_digits(second)) continue;
        months.insert(second.toInt());
    }
    QStringList out;
    for (int m : months) out << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return out;
}

QString month_label(const QString& month) { return QString::number(month.toInt()) + QStringLiteral("월"); }

std::optional<QString> month_of_label(const QString& label) {
    QString m = label;
    m.remove(QStringLiteral("월"));
    m.remove(QRegularExpression(QStringLiteral("\\s")));
    if (m.isEmpty()) return std::nullopt;
    for (QChar ch : m)
        if (ch < u'0' || ch > u'9') return std::nullopt;
    return m;
}

QString exam_prefix(const QString& year, const QString& month, const QString& grade) {
    QString mm = month;
    while (mm.size() < 2) mm.prepend(QLatin1Char('0'));
    return year.right(2) + QLatin1Char('-') + mm + QLatin1Char('-') + grade;
}

}  // namespace sorvik::bank
