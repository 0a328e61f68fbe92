/*
 * Makes the decisions of a run that need nothing but their arguments: where a sheet type takes its
 * passages from, which row a result belongs in, what the next same-form sheet is called, and how
 * rows without a question are reported. For a result, the ids collected from a sheet go into the
 * row choice, and the cell helpers then do the writing. For the report, each written sheet's
 * failed rows are gathered and joined with advice that depends on the source of its type. No state
 * is kept between calls.
 */
#include "generation/run_rules.h"

#include "shared/constants.h"

#include <QRegularExpression>

#include <algorithm>

namespace sorvik::generation {

// The order of the tests matters. "동반의어문제1_Normal" also contains "동반의어", so without the exact
// comparisons first it would be sent to the waiting sheet instead of its word table. Names that
// match nothing use the question list.
ItemSource item_source(const QString& sheet_type) {
    const QString materials = QStringLiteral("지문번호모음_자료제작");
    if (sheet_type == QStringLiteral("동반의어문제1_Normal"))
        return {materials, QStringLiteral("동반의어_Normal"), 2, QStringLiteral("동반의어_Normal"), QStringLiteral("type1")};
    if (sheet_type == QStringLiteral("동반의어문제2_Normal"))
        return {materials, QStringLiteral("동반의어_Normal"), 2, QStringLiteral("동반의어_Normal"), QStringLiteral("type2")};
    if (sheet_type == QStringLiteral("영영정의문제_Normal"))
        return {materials, QStringLiteral("영영정의_Normal"), 2, QStringLiteral("영영정의_Normal"),
                QStringLiteral("definition")};
    for (const char* m : {"커스텀", "동반의어", "영영정의", "요약문"})
        if (sheet_type.contains(QString::fromUtf8(m))) return {materials, WAITING_SHEET, 1, {}, {}};
    if (sheet_type == AUDIO_KEY) return {materials, WAITING_SHEET, 1, {}, {}};
    return {QStringLiteral("지문번호모음_문제출제"), WAITING_SHEET, 1, {}, {}};
}

// "동반의어문제1_Normal" gives "동반의어문제1"; a name without an underscore comes back whole.
QString base_type(const QString& sheet_type) { return sheet_type.section(QLatin1Char('_'), 0, 0); }

// Ids are stored trimmed and blank cells are left out, so a number that appears twice counts once.
std::set<QString> get_existing_passage_ids(const xlsx::SheetContent& sheet) {
    std::set<QString> ids;
    for (int r = 1; r <= sheet.row_count(); ++r) {
        const QString a = cell_text(sheet, r, 1);
        if (!a.isEmpty()) {
            const QString t = a.trimmed();
            if (!t.isEmpty()) ids.insert(t);
        }
    }
    return ids;
}

// Picks the row for a passage's result. A known id is refilled in its own row if column C is blank
// or "Error", and otherwise only its row is reported, without insert. A new id gets the first
// blank row, or the one after the last.
TargetRow should_insert_result(const QString& passage_id, const xlsx::SheetContent& sheet,
                               const std::set<QString>& existing_passage_ids) {
    // At least 1, so that an empty sheet still has row 1 examined and chosen.
    const int last = std::max(1, sheet.last_value_row());
    TargetRow t;
    if (existing_passage_ids.count(passage_id)) {
        for (int r = 1; r <= last; ++r) {
            // Compared without trimming, and the first match decides; later duplicates aren't
            // looked at.
            if (cell_text(sheet, r, 1) != passage_id) continue;
            const QString c = cell_text(sheet, r, 3).trimmed();
            t.row = r;
            if (c.isEmpty() || c == QStringLiteral("Error")) {
                t.insert = true;
                t.refill = true;
            }
            return t;
        }
        // The set knows the id but no cell equals it exactly. With "12 " in column A the set holds
        // "12", the comparison above fails, and the result goes below the last row with warned
        // set.
        t.insert = true;
        t.row = last + 1;
        t.warned = true;
        return t;
    }
    t.insert = true;
    // Gaps are used before the end: with rows 1, 2 and 4 filled and row 3 blank in A to C, the
    // result goes to row 3.
    for (int r = 1; r <= last; ++r) {
        if (cell_text(sheet, r, 1).trimmed().isEmpty() && cell_text(sheet, r, 2).trimmed().isEmpty() &&
            cell_text(sheet, r, 3).trimmed().isEmpty()) {
            t.row = r;
            return t;
        }
    }
    t.row = last + 1;
    return t;
}

// The bare name counts as 0 and "동형문제 3회" as 3; other names give no number.
std::optional<int> same_form_number(const QString& sheet_name) {
    if (sheet_name == SAME_FORM_TYPE) return 0;
    static const QRegularExpression numbered(QStringLiteral("^동형문제 ([0-9]+)회$"));
    const auto m = numbered.match(sheet_name);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // Digits too large for an int are treated as no number at all.
    if (!ok) return std::nullopt;
    return n;
}

// Continues from the highest number and leaves gaps alone: 2 and 5 lead to "동형문제 6회". If only the
// bare sheet exists, the new one is number 2 and rename_bare asks the caller to rename the old
// one; nothing is renamed here.
QString next_same_form_sheet(const QStringList& sheet_names, bool* rename_bare) {
    if (rename_bare) *rename_bare = false;
    std::optional<int> highest;
    for (const QString& name : sheet_names)
        if (auto n = same_form_number(name)) highest = std::max(highest.value_or(0), *n);
    if (!highest) return SAME_FORM_TYPE;
    if (*highest == 0) {
        if (rename_bare) *rename_bare = true;
        return QStringLiteral("동형문제 2회");
    }
    return QStringLiteral("동형문제 %1회").arg(*highest + 1);
}

// The formula has to go as well, or the cell would hold both it and the new text. Empty text makes
// a truly empty cell.
void set_text_cell(xlsx::SheetContent& sheet, int row, int column, const QString& text) {
    xlsx::Cell& c = sheet.at(row, column);
    c.formula.clear();
    if (text.isEmpty()) {
        c.type = xlsx::CellType::Empty;
        c.text.clear();
    } else {
        c.type = xlsx::CellType::Text;
        c.text = text;
    }
    c.wrap = true;
}

void set_column_widths_a_to_e(xlsx::SheetContent& sheet, const double (&widths)[5]) {
    for (int col = 1; col <= 5; ++col) sheet.set_column_width(col, widths[col - 1]);
}

QString cannot_cut_line(const QString& reason, const QString& passage_id) {
    return QStringLiteral("Error: %1 - 지문번호 %2의 결과를 처리할 수 없어 'Error'로 표시합니다.").arg(reason, passage_id);
}

QString empty_question_line(const QString& passage_id, const QString& what) {
    return QStringLiteral("지문번호 %1: '%2'의 문제가 비어 있어 'Error'로 표시합니다.").arg(passage_id, what);
}

// Matches whole texts without trimming, which is why holds_no_question trims first.
bool is_retry_result(const QString& text) {
    return text == QStringLiteral("Error") || text == QStringLiteral("Error - openAI 정책위반") ||
           text == QStringLiteral("Error - Claude 정책위반");
}

bool holds_no_question(const std::optional<QString>& question) {
    return !question || question->trimmed().isEmpty() || is_retry_result(question->trimmed());
}

QString unmade_rows_line(const QString& what, int rows, const std::vector<UnmadeRow>& unmade, const QString& advice) {
    if (unmade.empty()) return QStringLiteral("%1 출제 완료.").arg(what);
    QStringList which;
    for (const UnmadeRow& u : unmade) which << QStringLiteral("%1행(%2)").arg(u.row).arg(u.key);
    if (static_cast<int>(unmade.size()) >= rows)
        return QStringLiteral("%1 출제 실패: 전체 %2문항 모두 출제되지 못했습니다: %3\n%4")
            .arg(what)
            .arg(rows)
            .arg(which.join(QStringLiteral(", ")), advice);
    // The list and the advice are filled in by a single arg call, so a percent sign with a digit
    // inside a key isn't mistaken for the place of the advice.
    return QStringLiteral("%1 출제 완료. 단, 전체 %2문항 중 %3문항은 출제되지 못했습니다: %4\n%5")
        .arg(what)
        .arg(rows)
        .arg(unmade.size())
        .arg(which.join(QStringLiteral(", ")), advice);
}

namespace {

// What the teacher can do about the rows of a key that have no question.
QString advice_for(const QString& sheet_type) {
    const ItemSource source = item_source(sheet_type);
    if (source.word_table.isEmpty()) return REISSUE_ROW_ADVICE;
    // A quiz made here from the passage's word table: without words it can ask about, no quiz.
    const QString table = base_type(source.word_table);
    const QString words = source.quiz_kind == QStringLiteral("definition")
                              ? QStringLiteral("문제로 낼 단어와 정의가 없습니다")
                              : QStringLiteral("동의어와 반의어가 각각 3개 이상인 단어가 없습니다");
    return QStringLiteral("해당 지문의 '%1' 표에 %2. '%3' 시트에서 그 지문의 행을 더블클릭 한 후 '문제 재출제' 버튼으로 "
                          "'%1'을(를) 다시 만든 뒤, 'Make Questions'에서 '%4'을(를) 다시 출제하세요.")
        .arg(table, words, source.word_table, base_type(sheet_type));
}

}  // namespace

// One line per sheet that has failed rows, joined by line breaks; an empty string means every row
// got its question.
QString run_unmade_rows_line(const std::vector<WrittenSheet>& sheets) {
    QStringList lines;
    for (const WrittenSheet& s : sheets) {
        std::vector<UnmadeRow> unmade;
        for (const auto& [row, written] : s.rows)
            if (!written.second) unmade.push_back({row, QStringLiteral("지문번호 %1").arg(written.first)});
        if (!unmade.empty())
            lines << unmade_rows_line(s.sheet, static_cast<int>(s.rows.size()), unmade, advice_for(s.sheet_type));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace sorvik::generation
