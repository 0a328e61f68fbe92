/*
 * Holds the rows of a mock test composed by hand and turns them into start lists, presets and
 * launcher calls. A row's status hangs on a key built from its passage, type and level, so the
 * setters end by asking `is_manual_` again, and the bulk tools either go through set_type or
 * refresh all rows afterwards. set_type also decides whether "Hard" is offered, which set_level
 * relies on, so a row's type has to be set before its level. Indexes count from 0, while sample
 * keys, launcher arguments and messages use index + 1.
 */
#include "options/manual_mocktest.h"

#include "shared/constants.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace sorvik::options {

using ojson = nlohmann::ordered_json;

namespace {

// The two level texts end up in row keys, presets and the start lists, so with another spelling
// the levels of saved presets would no longer be recognised.
const QString kNormal = QStringLiteral("Normal");
const QString kHard = QStringLiteral("Hard");
const QString kSameForm = QStringLiteral("동형문제");

// Launchers that open the type's dialog for the whole run, not for the row.
const QStringList& launchers_without_arguments() {
    static const QStringList types = {QStringLiteral("내용일치"), QStringLiteral("추론"), QStringLiteral("추론불가"),
                                      QStringLiteral("요지")};
    return types;
}

// A missing entry, an entry that is no string or a list that is no array gives an empty text, so
// apply_preset can fall back to defaults when a preset is shorter than the rows.
QString text_at(const ojson& list, std::size_t i) {
    if (!list.is_array() || i >= list.size() || !list[i].is_string()) return QString();
    return QString::fromStdString(list[i].get<std::string>());
}

}  // namespace

const QStringList& manual_mocktest_option_types() {
    static const QStringList types = {
        QStringLiteral("어휘3단계"), QStringLiteral("내용일치"), QStringLiteral("함축의미"), QStringLiteral("빈칸추론"),
        QStringLiteral("추론"),      QStringLiteral("추론불가"), QStringLiteral("순서"),     QStringLiteral("삽입"),
        QStringLiteral("요지"),      QStringLiteral("요약"),     QStringLiteral("영작1"),    QStringLiteral("영작2"),
        kSameForm};
    return types;
}

// All three fields are part of the key: a change to one must be followed by refresh_status, or
// `manual` goes on describing the old key.
QString ComposerRow::key() const { return passage + QStringLiteral(" // ") + type + QLatin1Char('_') + level; }

QStringList read_passage_list(workbook::WorkbookStore& store, const QString& excel_file) {
    if (excel_file.isEmpty()) return {};
    QStringList out;
    const auto status = store.read(excel_file, [&](workbook::WorkbookReader& reader) -> workbook::xlsx::Status {
        if (!reader.has_sheet(WAITING_SHEET)) return {};
        auto rows = reader.read_texts(WAITING_SHEET);
        // A failed sheet read becomes the status of the whole call, which ends below as an empty
        // list.
        if (!rows) return rows.error();
        for (const QStringList& r : rows->held_rows(1)) {
            // value(0) gives an empty text for a row without cells, where an index would be out of
            // range.
            const QString a = r.value(0).trimmed();
            if (!a.isEmpty() && a != NO_PASSAGE) out << a;
        }
        return {};
    });
    if (!status) return {};
    return out;
}

// ---- the model ----

ManualMocktestModel::ManualMocktestModel(QStringList passage_list, QStringList 실모rows,
                                         QStringList 실모rows_with_hard_level,
                                         std::function<bool(const QString&)> is_manual)
    : 실모rows_(std::move(실모rows)),
      hard_types_(std::move(실모rows_with_hard_level)),
      passage_list_(std::move(passage_list)),
      is_manual_(std::move(is_manual)) {}

int ManualMocktestModel::add_row() {
    const int n = row_count() + 1;
    ComposerRow r;
    // The passage is picked by row number, not by what other rows use: with passages A and B, rows
    // 1 and 2 start with A and B, and row 3 with the NO_PASSAGE prompt.
    r.passage = n <= passage_list_.size() ? passage_list_[n - 1] : NO_PASSAGE;
    if (rows_.empty()) {
        r.type = 실모rows_.value(0);
    } else {
        r.type = rows_.back().type;
        r.level = rows_.back().level;
    }
    rows_.push_back(r);
    // The row must already be in rows_, since set_type looks it up by index. The call works out
    // hard_offered and the status, which are not copied from the last row.
    set_type(n - 1, r.type);
    return n - 1;
}

void ManualMocktestModel::delete_row(int index) {
    // An index outside the rows is ignored here, whereas the setters throw std::out_of_range
    // through at().
    if (index < 0 || index >= row_count()) return;
    rows_.erase(rows_.begin() + index);
    // Row numbers are index + 1: the deleted row's sample goes, later samples move up.
    std::map<int, QString> moved;
    // With samples for rows 1, 2 and 3, deleting index 1 drops sample 2 and renumbers 3 to 2. The
    // statuses need no refresh, because a key holds no row number.
    for (const auto& [number, sample] : copy_question_contents) {
        if (number == index + 1) continue;
        moved[number > index + 1 ? number - 1 : number] = sample;
    }
    copy_question_contents = std::move(moved);
}

void ManualMocktestModel::set_passage(int index, const QString& passage) {
    rows_.at(static_cast<std::size_t>(index)).passage = passage;
    refresh_status(index);
}

void ManualMocktestModel::set_type(int index, const QString& type) {
    ComposerRow& r = rows_.at(static_cast<std::size_t>(index));
    r.type = type;
    r.hard_offered = hard_types_.contains(type);
    // "Hard" survives only a change to another type that offers it. After a detour through a type
    // without it the row stays "Normal", as the earlier level is not remembered.
    if (!r.hard_offered || (r.level != kNormal && r.level != kHard)) r.level = kNormal;
    refresh_status(index);
}

void ManualMocktestModel::set_level(int index, const QString& level) {
    ComposerRow& r = rows_.at(static_cast<std::size_t>(index));
    // Any text other than "Hard", and "Hard" on a row that does not offer it, becomes "Normal".
    r.level = r.hard_offered && level == kHard ? kHard : kNormal;
    refresh_status(index);
}

void ManualMocktestModel::refresh_status(int index) {
    set_status_from_key(index, rows_.at(static_cast<std::size_t>(index)).key());
}

void ManualMocktestModel::refresh_all_statuses() {
    for (int i = 0; i < row_count(); ++i) refresh_status(i);
}

void ManualMocktestModel::set_status_from_key(int index, const QString& key) {
    // Calling an empty std::function would throw, so a model built without a lookup shows its rows
    // as automatic.
    rows_.at(static_cast<std::size_t>(index)).manual = is_manual_ && is_manual_(key);
}

bool ManualMocktestModel::option_enabled(int index) const {
    return manual_mocktest_option_types().contains(row(index).type);
}

std::optional<LauncherCall> ManualMocktestModel::launcher_for(int index, ManualMocktestPopup* popup) const {
    if (!option_enabled(index)) return std::nullopt;
    const ComposerRow& r = row(index);
    LauncherCall call;
    // The name is built from the type, so "순서" calls "순서_option"; a new option type needs a
    // launcher named this way.
    call.launcher = r.type + QStringLiteral("_option");
    if (launchers_without_arguments().contains(r.type)) return call;
    MockTestArgs a;
    a.수동출제할지문번호 = r.passage;
    // Counted from 1 like the keys of copy_question_contents, so index 0 is handed over as row 1.
    a.row_idx = index + 1;
    a.난이도 = r.level;
    a.manual_mocktest_popup = popup;
    a.is_manual_mocktest = r.type == kSameForm;
    call.args = a;
    return call;
}

std::optional<ComposerMessage> ManualMocktestModel::random_types(std::mt19937& rng) {
    if (실모rows_.isEmpty())
        return ComposerMessage{ComposerMessage::Kind::Warning, QStringLiteral("Warning"),
                               QStringLiteral("실모 문제유형 목록이 비어있습니다.")};
    // Both bounds are inclusive, hence size - 1: 13 types give 0 to 12. The empty list is refused
    // first because a range of 0 to -1 is not valid for the distribution.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(실모rows_.size()) - 1);
    // Each draw is independent, so types can repeat. A row at "Hard" stays there if its new type
    // offers it.
    for (int i = 0; i < row_count(); ++i) set_type(i, 실모rows_[pick(rng)]);
    return std::nullopt;
}

std::optional<ComposerMessage> ManualMocktestModel::apply_first_type_to_all() {
    if (rows_.empty())
        return ComposerMessage{ComposerMessage::Kind::Warning, QStringLiteral("Warning"),
                               QStringLiteral("추가된 문제가 없습니다.")};
    const QString first = rows_.front().type;
    if (first.isEmpty())
        return ComposerMessage{ComposerMessage::Kind::Warning, QStringLiteral("Warning"),
                               QStringLiteral("1번 문제의 유형이 선택되지 않았습니다.")};
    for (int i = 0; i < row_count(); ++i) set_type(i, first);
    return std::nullopt;
}

void ManualMocktestModel::all_hard() {
    // The levels are written directly, so the statuses still belong to the "Normal" keys until the
    // refresh after the loop.
    for (ComposerRow& r : rows_)
        if (r.hard_offered) r.level = kHard;
    refresh_all_statuses();
}

void ManualMocktestModel::apply_preset(const ojson& preset) {
    // A preset that is no object counts as two empty lists, which sets the rows to the first type
    // and "Normal".
    const ojson types = preset.is_object() ? preset.value("types", ojson::array()) : ojson::array();
    const ojson levels = preset.is_object() ? preset.value("hardness", ojson::array()) : ojson::array();
    // The rows set the count: a preset of 5 types on 3 rows uses the first 3, and on 7 rows the
    // last 2 get the defaults.
    for (int i = 0; i < row_count(); ++i) {
        QString type = text_at(types, static_cast<std::size_t>(i));
        QString level = text_at(levels, static_cast<std::size_t>(i));
        if (level.isEmpty()) level = kNormal;
        // A type that is not among the model's types, or is missing, is replaced by the first one.
        if (!실모rows_.contains(type)) type = 실모rows_.value(0);
        // The type goes first because set_level checks the hard_offered it sets; the other way
        // round, "Hard" would be judged by the row's old type and could be lost.
        set_type(i, type);
        set_level(i, level);
    }
    refresh_all_statuses();
}

// The two lists run in parallel by row position, as apply_preset reads them back. Passages are not
// part of a preset.
ojson ManualMocktestModel::preset_of_rows() const {
    ojson types = ojson::array();
    ojson levels = ojson::array();
    for (const ComposerRow& r : rows_) {
        types.push_back(r.type.toStdString());
        levels.push_back(r.level.toStdString());
    }
    ojson preset = ojson::object();
    preset["types"] = types;
    preset["hardness"] = levels;
    return preset;
}

// The checks run in a fixed order and stop at the first refusal, with both lists still empty; they
// are filled only after the last check.
ManualMocktestModel::Start ManualMocktestModel::check_start(const QString& sample_file) const {
    Start s;
    auto warn = [&s](const QString& text) {
        s.refusal = ComposerMessage{ComposerMessage::Kind::Warning, QStringLiteral("경고"), text};
        return s;
    };
    bool same_form = false;
    for (const ComposerRow& r : rows_) same_form = same_form || r.type == kSameForm;
    // A row's own sample does not stand in for the file: the file is the fallback of every row.
    if (same_form && (sample_file.isEmpty() || !QFile::exists(sample_file))) {
        s.refusal = ComposerMessage{ComposerMessage::Kind::Info, QStringLiteral("Info"),
                                    QStringLiteral("동형문제 샘플이 제작되지 않았습니다. '동형문제'를 선택한 문제의 '옵션'버튼을 "
                                                   "클릭하여 동형으로 제작할 샘플을 입력해 주세요.")};
        return s;
    }
    bool any_passage = false;
    // The NO_PASSAGE prompt is not empty and counts as a passage here, so this check refuses when
    // there are no rows or their passages are all empty. Rows still showing the prompt are caught
    // next, by number.
    for (const ComposerRow& r : rows_) any_passage = any_passage || !r.passage.isEmpty();
    if (!any_passage) return warn(QStringLiteral("지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요"));

    QStringList unchosen;
    for (int i = 0; i < row_count(); ++i)
        if (rows_[static_cast<std::size_t>(i)].passage.trimmed() == NO_PASSAGE) unchosen << QString::number(i + 1);
    if (!unchosen.isEmpty()) return warn(QStringLiteral("%1번 문제의 지문이 선택되지 않았습니다.").arg(unchosen.join(", ")));

    for (int i = 0; i < row_count(); ++i)
        for (int j = i + 1; j < row_count(); ++j) {
            const ComposerRow& a = rows_[static_cast<std::size_t>(i)];
            const ComposerRow& b = rows_[static_cast<std::size_t>(j)];
            // Equal rows would share one key. Rows that differ only in level pass; if rows 1 and 3
            // match, the message names 1 and 3.
            if (a.passage == b.passage && a.type == b.type && a.level == b.level)
                return warn(QStringLiteral("%1번과 %2번의 지문, 유형, 난이도가 동일합니다. 같은 지문에 같은 유형과 난이도로 "
                                           "중복 출제할 수 없습니다.")
                                .arg(i + 1)
                                .arg(j + 1));
        }

    for (const ComposerRow& r : rows_) {
        // Both lists get one entry per row, so the same index in each belongs to the same row, for
        // example "12" and "순서_Hard".
        s.selected_waiting << r.passage;
        s.selected_types << r.type + QLatin1Char('_') + r.level;
    }
    return s;
}

}  // namespace sorvik::options
