/*
 * Turns a workbook's sheet names into ordered rows of tick boxes and keeps the ticks, the row
 * order, the presets and the passage text in settings files. The free functions do the parsing,
 * sorting, checking and file access; ExtractSelection holds the state and combines them. open()
 * has to run before redraw(), because it fills the row list from which redraw() builds the lines
 * and creates the box entries. Bulk ticking, box presets and the export checks then work on those
 * entries. When the class fails to write a file, it logs the failure and carries on with the state
 * in memory.
 */
#include "export/extract_selection.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace sorvik::booklet {

namespace xlsx = platform::xlsx;

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string u8(const QString& s) { return s.toStdString(); }

// The file's JSON, or nothing when it is missing, unreadable or not valid JSON.
std::optional<ojson> read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = f.readAll();
    ojson j = platform::parse_ordered_json(data);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Creates the parent folder first, so that the first save also works where the folder does not
// exist yet.
bool write_bytes(const QString& path, const QByteArray& data, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return workbook::write_file_atomically(path, data, error);
}

bool write_json(const QString& path, const ojson& value, QString* error) {
    // With ensure_ascii off, Korean text stays readable in the file. The replace handler turns
    // invalid UTF-8 into U+FFFD, where the default handler would throw out of a save.
    const std::string text = value.dump(4, ' ', false, ojson::error_handler_t::replace);
    return write_bytes(path, QByteArray::fromStdString(text), error);
}

// A missing file, broken JSON and JSON of another kind all become an empty object, so callers can
// look up keys without checking the type.
ojson read_object(const QString& path) {
    auto j = read_json(path);
    if (!j || !j->is_object()) return ojson::object();
    return *j;
}

// Skips entries that are not strings and keeps the order and any duplicates of the rest.
QStringList strings_of(const ojson& list) {
    QStringList out;
    if (!list.is_array()) return out;
    for (const auto& v : list)
        if (v.is_string()) out.push_back(qs(v.get<std::string>()));
    return out;
}

ojson list_of(const QStringList& names) {
    ojson out = ojson::array();
    for (const QString& n : names) out.push_back(u8(n));
    return out;
}

// Accepts numbers as well as booleans: 0 is false, any other number is true. Strings, null and
// containers give nothing, which leaves the fallback to the caller.
std::optional<bool> bool_of(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return std::nullopt;
}

ojson states_json(const BoxStates& states) {
    ojson out = ojson::object();
    for (const auto& [k, v] : states) out[u8(k)] = v;
    return out;
}

QStringList lines_of(const QString& text) {
    QString t = text;
    // The pair has to go before the lone \r: in the other order "a\r\nb" would become "a", "",
    // "b", with an extra blank line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

bool starts_with_any(const QString& name, std::initializer_list<QString> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return name.startsWith(p); });
}

// Set rows: the bare name first, then the others by their text.
void sort_set_group(QStringList& group, const QString& bare) {
    std::stable_sort(group.begin(), group.end(), [&](const QString& a, const QString& b) {
        // Decides only when exactly one side is the bare name. Two equal bare names fall through
        // to a < b, which is false, so the ordering stays valid for the sort.
        if ((a == bare) != (b == bare)) return a == bare;
        // Plain text order, so a name ending in 10 comes before one ending in 2. The order by
        // number is made in reset_order_rows().
        return a < b;
    });
}

// Numbers given as digit runs, compared by value without converting (a run may be long).
bool number_less(const QString& a, const QString& b) {
    // Drops leading zeros but keeps the last digit: "007" becomes "7" and "000" becomes "0", not
    // an empty string.
    auto strip = [](const QString& s) {
        qsizetype i = 0;
        while (i + 1 < s.size() && s[i] == QLatin1Char('0')) ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    // Without leading zeros the longer run is the larger number, so "9" comes before "10". Runs of
    // equal length compare correctly as text.
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

void sort_by_number(QStringList& group) {
    std::stable_sort(group.begin(), group.end(), [](const QString& a, const QString& b) {
        const auto na = extract_number(a), nb = extract_number(b);
        if (!na) return false;  // no digits: after all others, ties keep their order
        if (!nb) return true;
        return number_less(*na, *nb);
    });
}

}  // namespace

// ---- the settings files

ExtractFiles ExtractFiles::in_app_data() {
    ExtractFiles f;
    f.rows_order = app_data_file(QStringLiteral("rows_order.json"));
    f.row_order_presets = app_data_file(QStringLiteral("row_order_presets.json"));
    f.last_checkbox_state = app_data_file(QStringLiteral("export_questions_last_checkbox_state.json"));
    f.box_presets = app_data_file(QStringLiteral("checkbox_presets_export_questions.json"));
    f.remember = app_data_file(QStringLiteral("extract_window_remember.json"));
    f.text_input = app_data_file(QStringLiteral("text_input_data.txt"));
    f.applyoption = app_data_file(QStringLiteral("applyoption_state.json"));
    return f;
}

// Anything but a JSON array also gives an empty list, which open() treats as no saved order.
QStringList load_last_rows_order(const QString& path) {
    auto j = read_json(path);
    return j ? strings_of(*j) : QStringList();
}

bool save_last_rows_order(const QString& path, const QStringList& rows, QString* error) {
    return write_json(path, list_of(rows), error);
}

// Entries that are not arrays are dropped and the arrays are reduced to their strings, so each
// value returned is a list of strings.
ojson load_row_order_presets_from_file(const QString& path) {
    ojson out = ojson::object();
    const ojson file = read_object(path);
    for (auto it = file.begin(); it != file.end(); ++it)
        if (it.value().is_array()) out[it.key()] = list_of(strings_of(it.value()));
    return out;
}

bool save_row_order_presets_to_file(const QString& path, const ojson& presets, QString* error) {
    return write_json(path, presets, error);
}

// Entries that are neither boolean nor number are left out; redraw() then starts such a box
// unticked.
BoxStates EXPORT_QUESTIONS_load_last_state(const QString& path) {
    BoxStates out;
    const ojson file = read_object(path);
    for (auto it = file.begin(); it != file.end(); ++it)
        if (auto b = bool_of(it.value())) out[qs(it.key())] = *b;
    return out;
}

bool EXPORT_QUESTIONS_save_last_checkbox_state(const QString& path, const BoxStates& state, QString* error) {
    return write_json(path, states_json(state), error);
}

// The presets come back unfiltered; load_preset() checks each value when it applies one.
ojson EXPORT_QUESTIONS_load_presets_from_file(const QString& path) { return read_object(path); }

bool EXPORT_QUESTIONS_save_presets_to_file(const QString& path, const ojson& presets, QString* error) {
    return write_json(path, presets, error);
}

bool load_extract_window_remember_state(const QString& path) {
    const ojson file = read_object(path);
    // The check has to come first: the object is const, and operator[] on a const object must not
    // be given a missing key.
    if (!file.contains("extract_remember")) return false;
    return bool_of(file["extract_remember"]).value_or(false);
}

bool save_extract_window_remember_state(const QString& path, bool remember) {
    // Reading first is what keeps the other keys. If the file does not hold a JSON object, the new
    // file contains this key alone.
    ojson file = read_object(path);
    file["extract_remember"] = remember;
    return write_json(path, file, nullptr);
}

QString load_text_input(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

bool save_text_input(const QString& path, const QString& text, QString* error) {
    return write_bytes(path, text.toUtf8(), error);
}

QString load_applyoption_state(const QString& path) {
    const ojson file = read_object(path);
    if (!file.contains("applyoption")) return QStringLiteral("0");
    const ojson& v = file["applyoption"];
    // Among strings only "1" means on, so "true" gives "0". Booleans and numbers go through
    // bool_of() below, where true or 2 gives "1".
    if (v.is_string()) return qs(v.get<std::string>()) == QStringLiteral("1") ? QStringLiteral("1") : QStringLiteral("0");
    if (auto b = bool_of(v)) return *b ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("0");
}

bool save_applyoption_state(const QString& path, const QString& value, QString* error) {
    // Starts from an empty object, so the file ends up with this one key, unlike the remember
    // file. Any value other than "1" is stored as "0".
    ojson file = ojson::object();
    file["applyoption"] = u8(value == QStringLiteral("1") ? value : QStringLiteral("0"));
    return write_json(path, file, error);
}

// ---- rows

bool is_set_row(const QString& name) { return starts_with_any(name, {SAME_FORM_PREFIX, MOCK_TEST_PREFIX, PAST_EXAM_PREFIX}); }

// Sorts the sheets by role. Several level sheets of one type share a row: their levels collect
// under the type, in sheet order, while the set of seen types records the type once.
DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names) {
    DynamicRows out;
    QSet<QString> seen_types;
    for (const QString& name : sheet_names) {
        const SheetRole role = sheet_role(name);
        switch (role.kind) {
        case SheetRole::Kind::Waiting:
        case SheetRole::Kind::Own: break;
        case SheetRole::Kind::SameForm: out.same_form_rows.push_back(name); break;
        case SheetRole::Kind::MockTest: out.mock_rows.push_back(name); break;
        case SheetRole::Kind::PastExam: out.past_rows.push_back(name); break;
        case SheetRole::Kind::Type:
            // A type sheet without a level still gets its row through seen_types, but adds nothing
            // to the levels, so row_line() finds no box for it.
            if (!role.level.isEmpty()) out.levels[role.type].push_back(role.level);
            seen_types.insert(role.type);
            break;
        }
    }
    // Going through the default order instead of the set gives a fixed sequence, as QSet has none.
    // A type that the default order lacks gets no row.
    for (const QString& row : DEFAULT_ROWS_ORDER)
        if (seen_types.contains(row)) out.type_rows.push_back(row);
    sort_set_group(out.same_form_rows, SAME_FORM_PREFIX);
    sort_set_group(out.mock_rows, MOCK_TEST_PREFIX);
    sort_set_group(out.past_rows, PAST_EXAM_PREFIX);
    return out;
}

// Merges the saved order into each group separately, so a saved list cannot move a row into
// another group. With type rows A, B, C and a saved list C, X, A the result is C, A, B: X is
// unknown and B follows as unsaved.
QStringList order_rows(const DynamicRows& found, const QStringList& saved) {
    const std::vector<const QStringList*> groups = {&found.type_rows, &found.same_form_rows, &found.mock_rows,
                                                    &found.past_rows};
    QStringList out;
    for (const QStringList* group : groups) {
        QStringList ordered;
        // The second test drops repeats, so a name saved twice yields one row.
        for (const QString& name : saved)
            if (group->contains(name) && !ordered.contains(name)) ordered.push_back(name);
        for (const QString& name : *group)
            if (!ordered.contains(name)) ordered.push_back(name);
        out += ordered;
    }
    return out;
}

// Returns the digits as text, leading zeros included, so a long run cannot overflow. Only ASCII 0
// to 9 count, and later runs are ignored: "a3b12" gives "3".
std::optional<QString> extract_number(const QString& name) {
    qsizetype i = 0;
    while (i < name.size() && !(name[i] >= QLatin1Char('0') && name[i] <= QLatin1Char('9'))) ++i;
    if (i == name.size()) return std::nullopt;
    qsizetype j = i;
    while (j < name.size() && name[j] >= QLatin1Char('0') && name[j] <= QLatin1Char('9')) ++j;
    return name.mid(i, j - i);
}

// Sorts copies, so `found` keeps its opening order. A bare set name, which has no digits, moves
// from first in its group to last.
QStringList reset_order_rows(const DynamicRows& found) {
    QStringList same = found.same_form_rows, mock = found.mock_rows, past = found.past_rows;
    sort_by_number(same);
    sort_by_number(mock);
    sort_by_number(past);
    return found.type_rows + same + mock + past;
}

// Exchanges two rows and does not shift those in between: index 0 with direction 2 turns A, B, C
// into C, B, A. A direction of 0 counts as no move and returns false.
bool move_row(QStringList& rows, int index, int direction) {
    const int target = index + direction;
    if (index < 0 || index >= rows.size() || target < 0 || target >= rows.size() || target == index) return false;
    rows.swapItemsAt(index, target);
    return true;
}

// ---- drawing one row

QString row_frame_colour(const QString& name) {
    static const QStringList materials = {"커스텀",   "동반의어",      "영영정의",      "요약문",
                                          "음성파일", "동반의어문제1", "동반의어문제2", "영영정의문제"};
    // Materials match by their full name, sets by their prefix. Same-form sets have no colour of
    // their own and take the last one, like the remaining type rows.
    if (materials.contains(name)) return QStringLiteral("#CBCBCB");
    if (name.startsWith(MOCK_TEST_PREFIX)) return QStringLiteral("#9AB09F");
    if (name.startsWith(PAST_EXAM_PREFIX)) return QStringLiteral("#A8C1AC");
    return QStringLiteral("#B6C2B7");
}

RowLine row_line(const QString& name, const std::map<QString, QStringList>& levels) {
    RowLine line;
    line.name = name;
    line.frame_colour = row_frame_colour(name);
    if (is_set_row(name)) {
        // A set row is a sheet of its own, so the key is the bare row name, without a level
        // suffix.
        line.boxes.push_back({0, name, SET_BOX_LABEL});
        return line;
    }
    auto it = levels.find(name);
    // A type without levels still gets a line, just one without boxes.
    if (it == levels.end()) return line;
    // Only the hard level goes to column 1; any other level goes to column 0 under its own label.
    // The key joins row and level with an underscore, as in "X_Hard" for row X.
    for (const QString& level : it->second)
        line.boxes.push_back({level == LEVEL_HARD ? 1 : 0, name + QStringLiteral("_") + level, level});
    return line;
}

// ---- the passage-number box

bool passage_box_is_empty(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == PASSAGE_BOX_PLACEHOLDER;
}

QString passage_text_to_store(const QString& text) {
    // Trimming serves the comparison only; real text is stored with its blanks.
    return text.trimmed() == PASSAGE_BOX_PLACEHOLDER ? QString() : text;
}

// Box text "3\n\n 5 " with the column values "7", "" and " 9" gives "3\n 5\n7\n 9\n": blank
// entries go, the outer ends of the box text are trimmed and inner indentation stays. Values
// already in the box are not filtered out, so fetching twice lists them twice.
QString append_waiting_numbers(const QString& box_text, const QStringList& column_a) {
    QStringList kept;
    for (const QString& line : lines_of(passage_text_to_store(box_text)))
        if (!line.trimmed().isEmpty()) kept.push_back(line);
    QString text = kept.join(QLatin1Char('\n')).trimmed();
    if (!text.isEmpty()) text += QLatin1Char('\n');
    for (const QString& v : column_a)
        if (!v.trimmed().isEmpty()) text += v + QLatin1Char('\n');
    return text;
}

QStringList column_a_of(const xlsx::SheetContent& sheet) {
    QStringList out;
    // Drops only empty cells; a cell holding just blanks passes here and is skipped by
    // append_waiting_numbers().
    for (const auto& row : sheet.rows)
        if (const QString a = row.value.text(1); !a.isEmpty()) out.push_back(a);
    return out;
}

WaitingColumn read_waiting_column(workbook::WorkbookStore& store, const std::optional<QString>& excel_file) {
    WaitingColumn out;
    if (!excel_file || excel_file->isEmpty()) {
        out.status = WaitingColumn::NoWorkbook;
        return out;
    }
    // A missing sheet is not a read failure: the callback reports success and records the absence
    // here, so that the caller can tell the two cases apart.
    bool has_sheet = true;
    auto st = store.read(*excel_file, [&](workbook::WorkbookReader& wb) -> xlsx::Status {
        if (!wb.has_sheet(WAITING_SHEET)) {
            has_sheet = false;
            return {};
        }
        auto content = wb.read_sheet(WAITING_SHEET);
        if (!content) return content.error();
        out.values = column_a_of(content.value());
        return {};
    });
    // The failure is tested first because has_sheet is still true when the read failed before the
    // callback could look for the sheet.
    if (!st) {
        out.status = WaitingColumn::ReadFailed;
        out.error = failure_text(st.error());
    } else if (!has_sheet) {
        out.status = WaitingColumn::NoWaitingSheet;
    }
    return out;
}

// ---- the workbook's empty sheets

bool is_sheet_empty(const xlsx::SheetContent& sheet) { return sheet.holds_nothing(); }

// ---- "편집본 추출"

std::optional<QString> passage_check_error(const QString& box_text, const BoxStates& states) {
    if (!passage_box_is_empty(box_text)) return std::nullopt;
    // Ticked mock-test and past-exam sets can be exported without passage numbers. A ticked
    // same-form set does not lift the requirement.
    for (const auto& [key, ticked] : states)
        if (ticked && (key.startsWith(MOCK_TEST_PREFIX) || key.startsWith(PAST_EXAM_PREFIX))) return std::nullopt;
    return NO_PASSAGES_TEXT;
}

std::optional<QString> tick_check_error(const BoxStates& states) {
    // An empty map fails as well, since no entry is ticked.
    for (const auto& [key, ticked] : states)
        if (ticked) return std::nullopt;
    return NO_BOX_TICKED_TEXT;
}

// ---- the window's state

ExtractSelection::ExtractSelection(ExtractFiles files, const QStringList& sheet_names, ojson* box_presets,
                                   Logger& logger)
    : files_(std::move(files)),
      found_(get_dynamic_rows_and_levels(sheet_names)),
      box_presets_(box_presets),
      logger_(logger) {}

// Passes the write's result through, so a save can log and return in one expression. `error` has
// to stay a reference: callers fill it while evaluating the first argument, and a copy might be
// made before that.
bool ExtractSelection::logged(bool written, const QString& path, const QString& error) const {
    if (!written)
        logger_.error(QStringLiteral("추출 창 설정 파일을 저장하지 못했습니다: %1\n%2").arg(path, error));
    return written;
}

// Only prepares the rows and the row-order presets; no line or box entry exists until redraw() has
// run.
void ExtractSelection::open() {
    const QStringList saved = load_last_rows_order(files_.rows_order);
    if (!saved.isEmpty()) {
        rows_ = order_rows(found_, saved);
    } else {
        rows_ = order_rows(found_, {});
        save_rows();
    }
    row_order_presets_ = load_row_order_presets_from_file(files_.row_order_presets);
}

// Looks the key up with find() because a query must not add an entry: new entries would be saved
// and would count in select_all().
bool ExtractSelection::state(const QString& key) const {
    auto it = states_.find(key);
    return it != states_.end() && it->second;
}

void ExtractSelection::set_state(const QString& key, bool ticked) { states_[key] = ticked; }

// Rebuilds the lines from rows_ but removes nothing from states_, so the tick of a row that is no
// longer listed is still there when the row returns.
void ExtractSelection::redraw() {
    const BoxStates last = EXPORT_QUESTIONS_load_last_state(files_.last_checkbox_state);
    lines_.clear();
    for (const QString& row : rows_) {
        RowLine line = row_line(row, found_.levels);
        // A box drawn for the first time starts from the last saved state; one that the map
        // holds already keeps its state (the map was saved just before every redraw).
        for (const RowBox& box : line.boxes)
            if (!states_.count(box.key)) {
                auto it = last.find(box.key);
                // A box without a saved state is entered as unticked, not left out, because
                // load_preset() and the bulk toggles reach only keys present in the map.
                states_[box.key] = it != last.end() && it->second;
            }
        lines_.push_back(std::move(line));
    }
    save_rows();
}

bool ExtractSelection::move_row(int index, int direction) {
    // Runs before the range check, so the ticks are saved even when the move is refused.
    save_box_states();
    // The namespace is needed: inside the class, the member move_row() hides the free function of
    // the same name.
    if (!booklet::move_row(rows_, index, direction)) return false;
    redraw();
    save_rows();
    return true;
}

void ExtractSelection::reset_order() {
    // Rebuilds the list from the sheets found at opening, so rows that a loaded preset had left
    // out come back. The ticks are not changed.
    rows_ = reset_order_rows(found_);
    save_rows();
    save_box_states();
    redraw();
}

void ExtractSelection::select_all() {
    // Clears the boxes only when all of them are ticked; a mixed map becomes fully ticked. Entries
    // whose rows are not drawn count and change too.
    const bool all = std::all_of(states_.begin(), states_.end(), [](const auto& kv) { return kv.second; });
    for (auto& [key, ticked] : states_) ticked = !all;
}

void ExtractSelection::toggle_all_checkboxes(const QString& level) {
    std::vector<bool*> boxes;
    // Matches the level anywhere in the key and leaves set rows out. The collected pointers stay
    // valid because nothing is added to or removed from the map before they are used.
    for (auto& [key, ticked] : states_)
        if (key.contains(level) && !is_set_row(key)) boxes.push_back(&ticked);
    // One unticked box is enough to tick the whole group: true and false become true and true, and
    // the next call clears both.
    const bool any_unticked = std::any_of(boxes.begin(), boxes.end(), [](bool* b) { return !*b; });
    for (bool* b : boxes) *b = any_unticked;
}

bool ExtractSelection::save_box_states() const {
    QString error;
    return logged(EXPORT_QUESTIONS_save_last_checkbox_state(files_.last_checkbox_state, states_, &error),
                  files_.last_checkbox_state, error);
}

bool ExtractSelection::save_rows() const {
    QString error;
    return logged(save_last_rows_order(files_.rows_order, rows_, &error), files_.rows_order, error);
}

bool ExtractSelection::save_applyoption(const QString& value) const {
    QString error;
    return logged(save_applyoption_state(files_.applyoption, value, &error), files_.applyoption, error);
}

// The names come in the order in which the JSON object holds them, not sorted. A null store or one
// that is not an object gives an empty list.
QStringList ExtractSelection::box_preset_names() const {
    QStringList out;
    if (box_presets_ && box_presets_->is_object())
        for (auto it = box_presets_->begin(); it != box_presets_->end(); ++it) out.push_back(qs(it.key()));
    return out;
}

// Stores the whole map, unticked boxes included, under the trimmed name and replaces a preset of
// that name. The store changes before the file is written, so after a failed write the result is
// false but the preset remains usable in memory.
bool ExtractSelection::save_preset(const QString& name) {
    if (!box_presets_ || name.trimmed().isEmpty()) return false;
    // Assigning by key to an array or a plain value would throw, so a store of another kind is
    // first replaced by an empty object.
    if (!box_presets_->is_object()) *box_presets_ = ojson::object();
    (*box_presets_)[u8(name.trimmed())] = states_json(states_);
    QString error;
    return logged(EXPORT_QUESTIONS_save_presets_to_file(files_.box_presets, *box_presets_, &error), files_.box_presets,
                  error);
}

bool ExtractSelection::load_preset(const QString& name) {
    // Also keeps the lookup below from adding a null entry, which operator[] does for an unknown
    // key.
    if (!box_presets_ || !box_presets_->is_object() || !box_presets_->contains(u8(name))) return false;
    const ojson& preset = (*box_presets_)[u8(name)];
    if (preset.is_object())
        for (auto it = preset.begin(); it != preset.end(); ++it) {
            const QString key = qs(it.key());
            // Keys without an entry are skipped, so a preset made with another workbook cannot add
            // boxes that this one lacks. Boxes the preset does not name keep their state.
            if (!states_.count(key)) continue;
            if (auto b = bool_of(it.value())) states_[key] = *b;
        }
    save_box_states();
    return true;
}

// False means either an unknown name or a failed write; in the second case the preset is already
// gone from memory.
bool ExtractSelection::delete_preset(const QString& name) {
    if (!box_presets_ || !box_presets_->is_object() || !box_presets_->contains(u8(name))) return false;
    box_presets_->erase(u8(name));
    QString error;
    return logged(EXPORT_QUESTIONS_save_presets_to_file(files_.box_presets, *box_presets_, &error), files_.box_presets,
                  error);
}

QStringList ExtractSelection::row_order_preset_names() const {
    QStringList out;
    for (auto it = row_order_presets_.begin(); it != row_order_presets_.end(); ++it) out.push_back(qs(it.key()));
    return out;
}

bool ExtractSelection::save_row_order_preset(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    // Stores the current order under the trimmed name and replaces an earlier preset of that name.
    row_order_presets_[u8(name.trimmed())] = list_of(rows_);
    QString error;
    return logged(save_row_order_presets_to_file(files_.row_order_presets, row_order_presets_, &error),
                  files_.row_order_presets, error);
}

bool ExtractSelection::load_row_order_preset(const QString& name) {
    save_box_states();
    // The file replaces the presets in memory, so its content decides whether the name is known.
    row_order_presets_ = load_row_order_presets_from_file(files_.row_order_presets);
    if (!row_order_presets_.contains(u8(name))) return false;
    // The preset's list is taken as it stands, without the merging of order_rows(). Rows it leaves
    // out are not drawn, but their entries stay in states_.
    rows_ = strings_of(row_order_presets_[u8(name)]);
    redraw();
    return true;
}

bool ExtractSelection::delete_row_order_preset(const QString& name) {
    if (!row_order_presets_.contains(u8(name))) return false;
    row_order_presets_.erase(u8(name));
    QString error;
    return logged(save_row_order_presets_to_file(files_.row_order_presets, row_order_presets_, &error),
                  files_.row_order_presets, error);
}

std::optional<QString> ExtractSelection::check_and_store_for_export(const QString& box_text, const QString& applyoption) {
    // The option is stored before the checks, so it is kept even when one of them stops the
    // export. Failed writes are logged and do not stop it; only a failed check returns text.
    save_applyoption(applyoption);
    if (auto e = passage_check_error(box_text, states_)) return e;
    // Written only after the first check passes, and before the second, so the numbers are kept
    // when no box is ticked.
    save_passage_text(box_text);
    if (auto e = tick_check_error(states_)) return e;
    return std::nullopt;
}

ExportChoice ExtractSelection::store_before_handover() {
    save_box_states();
    save_rows();
    // Returns copies, so later changes in the window do not reach the export.
    return {states_, rows_};
}

// Leaves the row order out because redraw() already writes it.
void ExtractSelection::store_on_close(const QString& box_text) {
    save_box_states();
    save_passage_text(box_text);
}

// While the placeholder shows, an empty text is written, so old numbers in the file are cleared.
bool ExtractSelection::save_passage_text(const QString& box_text) const {
    QString error;
    return logged(save_text_input(files_.text_input, passage_text_to_store(box_text), &error), files_.text_input, error);
}

}  // namespace sorvik::booklet
