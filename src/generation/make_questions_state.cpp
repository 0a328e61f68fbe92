/*
 * Moves the dialog's ticks, counts and passage numbers between memory, ordered JSON and the files
 * on disk. The key functions derive the check-box keys from the row tables, and reset() builds the
 * tick lists in that order from the remembered JSON. Toggles and presets then change those lists
 * in place, and the JSON methods turn them back into objects for the save helpers. Text whose
 * encoding is uncertain goes through decode_text(), which accepts an encoding only for the whole
 * content. PassageNumFile carries the encoding of its last successful search from one call to the
 * next, so that a save keeps the file in it.
 */
#include "generation/make_questions_state.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace sorvik::generation {

// MakeQuestionsState copies these hints into its boxes when it is constructed, so no state object
// may be built during the static initialisation of another source file, where they may not be
// ready yet.
const QString HINT_문제출제 = QStringLiteral("문제를 출제할 지문번호를 입력하세요.");
const QString HINT_자료제작 = QStringLiteral("자료를 제작할 지문번호를 입력하세요.");
const QString HINT_실모 = QStringLiteral("실전모의고사를 제작할 지문번호를 이곳에 입력하세요 (여러 항목은 엔터로 구분).");
const QString PRESET_PLACEHOLDER = QStringLiteral("불러올 이름 선택");

namespace {

// The JSON library keeps keys and strings as UTF-8 while Qt holds UTF-16, so every key taken from
// a QString passes through here before a lookup.
std::string u8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Only a real JSON boolean can tick a box: 1 or "true" counts as false instead of raising a type
// error.
bool json_bool(const ojson& v) { return v.is_boolean() ? v.get<bool>() : false; }

// A count stored as a number still fills a text box: 3 becomes "3", a string loses its quotes, and
// null becomes an empty text.
QString json_text(const ojson& v) {
    if (v.is_string()) return qs(v.get<std::string>());
    if (v.is_null()) return QString();
    return qs(v.dump());
}

// The flag tells a file that could not be opened from an empty one, since both give empty bytes.
QByteArray read_file(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    return f.readAll();
}

// Arrays, strings and numbers are refused even when they parse, so callers can look up and set
// keys without checking the type again.
std::optional<ojson> parse_object(const QString& text) {
    ojson v = platform::parse_ordered_json(text.toStdString());
    if (v.is_object()) return v;
    return std::nullopt;
}

}  // namespace

// ---- keys ----

QStringList 문제checkbox_keys() {
    QStringList keys;
    for (const QString& t : 문제rows) {
        // This type has no level, so its key is the bare name. Toggles that look for "Normal" or
        // "Hard" in the key therefore pass it by.
        if (t == QStringLiteral("동형문제")) {
            keys << t;
            continue;
        }
        keys << t + QStringLiteral("_Normal");
        if (문제rows_with_hard_level.contains(t)) keys << t + QStringLiteral("_Hard");
    }
    return keys;
}

QStringList 자료checkbox_keys() {
    QStringList keys;
    for (const QString& t : 자료rows) keys << t + QStringLiteral("_Normal");
    return keys;
}

// A type without a hard level gets no key here; its count still has an entry, because reset()
// builds the counts from the full row list.
QStringList 실모hard_keys() {
    QStringList keys;
    for (const QString& t : 실모rows)
        if (실모rows_with_hard_level.contains(t)) keys << t + QStringLiteral("_Hard");
    return keys;
}

// ---- state ----

void MakeQuestionsState::reset(const ojson& last_ticks, const ojson& mock_state) {
    // The three passage boxes are left alone here; apply_remember_rule() fills them afterwards.
    문제checked_var = true;
    자료checked_var = false;
    실모checked_var = false;
    // The contains() test must come first: reading a missing key of a const JSON object with [] is
    // undefined behaviour.
    auto ticked = [&](const QString& key) {
        return last_ticks.is_object() && last_ticks.contains(u8(key)) && json_bool(last_ticks[u8(key)]);
    };
    // The lists are rebuilt from the key functions, so a second opening adds no duplicates, a
    // remembered key without a box is dropped, and a box without a remembered key starts unticked.
    문제checkbox_vars.clear();
    for (const QString& k : 문제checkbox_keys()) 문제checkbox_vars.emplace_back(k, ticked(k));
    자료checkbox_vars.clear();
    for (const QString& k : 자료checkbox_keys()) 자료checkbox_vars.emplace_back(k, ticked(k));

    // A named object, because the two references below may bind to it and it has to live as long
    // as they are read.
    const ojson empty = ojson::object();
    const ojson& boxes = mock_state.contains("checkbox_vars") && mock_state["checkbox_vars"].is_object()
                             ? mock_state["checkbox_vars"]
                             : empty;
    const ojson& counts =
        mock_state.contains("entry_vars") && mock_state["entry_vars"].is_object() ? mock_state["entry_vars"] : empty;
    실모checkbox_vars.clear();
    for (const QString& k : 실모hard_keys())
        실모checkbox_vars.emplace_back(k, boxes.contains(u8(k)) && json_bool(boxes[u8(k)]));
    실모entry_vars.clear();
    for (const QString& t : 실모rows)
        실모entry_vars.emplace_back(t, counts.contains(u8(t)) ? json_text(counts[u8(t)]) : QString());
    // Only a missing key gives "15"; a stored null or empty string leaves the box empty.
    총문항수_var = mock_state.contains("총문항수") ? json_text(mock_state["총문항수"]) : QStringLiteral("15");
}

bool MakeQuestionsState::tick(const QString& key) const {
    // The question list is searched first, so a key held by both lists would answer for that one.
    for (const auto* list : {&문제checkbox_vars, &자료checkbox_vars})
        for (const auto& [k, v] : *list)
            if (k == key) return v;
    return false;
}

bool MakeQuestionsState::set_tick(const QString& key, bool value) {
    for (auto* list : {&문제checkbox_vars, &자료checkbox_vars})
        for (auto& [k, v] : *list)
            if (k == key) {
                v = value;
                return true;
            }
    return false;
}

void MakeQuestionsState::on_tab_clicked(int index) {
    // Exactly the clicked tab's group stays on; an index outside 0 to 2 turns all three off.
    문제checked_var = index == 0;
    자료checked_var = index == 1;
    실모checked_var = index == 2;
}

void MakeQuestionsState::toggle_all_checkboxes(const QString& level) {
    // With matching ticks on, on, off, `all` ends false and all three are ticked; the next call
    // finds `all` true and clears them. Boxes whose key lacks the level are neither counted nor
    // changed.
    bool all = true;
    bool any = false;
    for (const auto& [k, v] : 문제checkbox_vars)
        if (k.contains(level)) {
            any = true;
            all = all && v;
        }
    if (!any) return;
    for (auto& [k, v] : 문제checkbox_vars)
        if (k.contains(level)) v = !all;
}

void MakeQuestionsState::untoggle_all_checkboxes() {
    for (auto& [k, v] : 문제checkbox_vars)
        if (k.contains(QStringLiteral("Normal")) || k.contains(QStringLiteral("Hard"))) v = false;
}

void MakeQuestionsState::toggle_all_checkboxes자료() {
    // One unticked box is enough to tick the whole list; only a fully ticked list is cleared.
    bool any_unticked = false;
    for (const auto& [k, v] : 자료checkbox_vars) any_unticked = any_unticked || !v;
    for (auto& [k, v] : 자료checkbox_vars) v = any_unticked;
}

void MakeQuestionsState::toggle_all_checkboxes실모() {
    bool any_unticked = false;
    for (const auto& [k, v] : 실모checkbox_vars) any_unticked = any_unticked || !v;
    for (auto& [k, v] : 실모checkbox_vars) v = any_unticked;
}

QStringList preset_names(const ojson& presets) {
    QStringList names;
    if (presets.is_object())
        for (auto it = presets.begin(); it != presets.end(); ++it) names << qs(it.key());
    return names;
}

bool MakeQuestionsState::save_preset(ojson& presets, const QString& name) const {
    if (name.isEmpty()) return false;
    ojson record = ojson::object();
    // The prefixes keep both tabs apart in one flat record: "동형문제" is stored as "문제_동형문제", and
    // apply_preset() strips the prefix again.
    for (const auto& [k, v] : 문제checkbox_vars) record[u8(QStringLiteral("문제_") + k)] = v;
    for (const auto& [k, v] : 자료checkbox_vars) record[u8(QStringLiteral("자료_") + k)] = v;
    // Setting a key by name on an array or a number would throw, so a store of another type is
    // replaced by an empty object. Only the object in memory changes; the caller writes the file.
    if (!presets.is_object()) presets = ojson::object();
    presets[u8(name)] = std::move(record);  // an existing name keeps its place
    return true;
}

// Ticks the preset does not mention keep their present value, and preset keys without a box are
// ignored.
bool MakeQuestionsState::apply_preset(const ojson& presets, const QString& name) {
    if (!presets.is_object() || !presets.contains(u8(name)) || !presets[u8(name)].is_object()) return false;
    for (auto it = presets[u8(name)].begin(); it != presets[u8(name)].end(); ++it) {
        const QString key = qs(it.key());
        // The prefix picks the list: "자료_X_Normal" is skipped by the first call, then loses "자료_"
        // in the second and sets "X_Normal" among the material ticks.
        auto apply = [&](TickList& list, const QString& prefix) {
            if (!key.startsWith(prefix)) return;
            const QString rest = key.mid(prefix.size());
            for (auto& [k, v] : list)
                if (k == rest) v = json_bool(it.value());
        };
        apply(문제checkbox_vars, QStringLiteral("문제_"));
        apply(자료checkbox_vars, QStringLiteral("자료_"));
    }
    return true;
}

bool MakeQuestionsState::delete_preset(ojson& presets, const QString& name) {
    if (!presets.is_object() || !presets.contains(u8(name))) return false;
    presets.erase(u8(name));
    return true;
}

bool MakeQuestionsState::save_preset실모(ojson& presets, const QString& name) const {
    if (name.isEmpty()) return false;
    ojson state = mock_state_json();
    // A preset holds ticks and counts only, so applying one leaves the passage numbers in the box
    // as they are.
    state.erase("지문번호입력창");
    if (!presets.is_object()) presets = ojson::object();
    presets[u8(name)] = std::move(state);
    return true;
}

bool MakeQuestionsState::apply_preset실모(const ojson& presets, const QString& name) {
    if (!presets.is_object() || !presets.contains(u8(name)) || !presets[u8(name)].is_object()) return false;
    const ojson& rec = presets[u8(name)];
    // Missing groups or keys leave the present ticks and counts unchanged, so a partial record
    // applies as far as it goes.
    if (rec.contains("checkbox_vars") && rec["checkbox_vars"].is_object())
        for (auto& [k, v] : 실모checkbox_vars)
            if (rec["checkbox_vars"].contains(u8(k))) v = json_bool(rec["checkbox_vars"][u8(k)]);
    if (rec.contains("entry_vars") && rec["entry_vars"].is_object())
        for (auto& [k, v] : 실모entry_vars)
            if (rec["entry_vars"].contains(u8(k))) v = json_text(rec["entry_vars"][u8(k)]);
    // The total is replaced in either case: without the key it becomes empty, unlike in reset(),
    // which falls back to "15".
    총문항수_var = rec.contains("총문항수") ? json_text(rec["총문항수"]) : QString();
    return true;
}

ojson MakeQuestionsState::ticks_json() const {
    ojson o = ojson::object();
    // Keys are written without the preset prefixes, in the form in which reset() looks them up.
    for (const auto& [k, v] : 문제checkbox_vars) o[u8(k)] = v;
    for (const auto& [k, v] : 자료checkbox_vars) o[u8(k)] = v;
    return o;
}

ojson MakeQuestionsState::mock_state_json() const {
    ojson boxes = ojson::object();
    for (const auto& [k, v] : 실모checkbox_vars) boxes[u8(k)] = v;
    ojson counts = ojson::object();
    for (const auto& [k, v] : 실모entry_vars) counts[u8(k)] = u8(v);
    ojson o = ojson::object();
    o["checkbox_vars"] = boxes;
    o["entry_vars"] = counts;
    o["총문항수"] = u8(총문항수_var);
    // value() is empty while the hint is shown, so the hint text is not saved as passage numbers.
    o["지문번호입력창"] = u8(지문번호입력창.value().trimmed());
    return o;
}

ojson MakeQuestionsState::group_flags_json() const {
    ojson o = ojson::object();
    o["문제"] = 문제checked_var;
    o["자료"] = 자료checked_var;
    o["실모"] = 실모checked_var;
    return o;
}

// ---- encodings ----

namespace {

// CP949 and EUC-KR read through the same table: an EUC-KR file is a CP949 file.
const char* codec_name(const QString& encoding) {
    // "utf-8" gives nullptr too; decode_text() and encode_text() deal with it before they ask
    // here.
    const QString e = encoding.toLower();
    if (e == QStringLiteral("cp949") || e == QStringLiteral("euc-kr")) return "windows-949";
    return nullptr;
}

bool is_private_or_replacement(QChar c) {
    // A QChar is one UTF-16 unit. Surrogate halves lie below U+E000, so characters outside the
    // basic plane pass this test.
    const char16_t u = c.unicode();
    return u == 0xFFFD || (u >= 0xE000 && u <= 0xF8FF);
}

}  // namespace

std::optional<QString> decode_text(const QByteArray& bytes, const QString& encoding) {
    if (encoding.toLower() == QStringLiteral("utf-8")) {
        QStringDecoder d(QStringDecoder::Utf8);
        // The result must be a QString, not auto: Qt decodes only on the conversion, and
        // hasError() means nothing before it.
        QString s = d.decode(bytes);
        if (d.hasError()) return std::nullopt;
        return s;
    }
    const char* name = codec_name(encoding);
    if (!name) return std::nullopt;
    QStringDecoder d(name);
    // A Qt build without this codec ends here, and the caller sees the same result as for bytes
    // that do not fit.
    if (!d.isValid()) return std::nullopt;
    QString s = d.decode(bytes);
    if (d.hasError()) return std::nullopt;
    // The decoder maps undefined byte pairs to private-use or replacement characters instead of
    // reporting them; such bytes are not text in this encoding.
    for (QChar c : s)
        if (is_private_or_replacement(c)) return std::nullopt;
    return s;
}

// UTF-8 takes any text. For the other encodings an empty result is what makes save_value() move
// the file to UTF-8.
std::optional<QByteArray> encode_text(const QString& text, const QString& encoding) {
    if (encoding.toLower() == QStringLiteral("utf-8")) return text.toUtf8();
    const char* name = codec_name(encoding);
    if (!name) return std::nullopt;
    QStringEncoder e(name);
    if (!e.isValid()) return std::nullopt;
    QByteArray b = e.encode(text);
    if (e.hasError()) return std::nullopt;
    // Only an exact round trip counts: a character without a code would come back changed.
    const auto back = decode_text(b, encoding);
    if (!back || *back != text) return std::nullopt;
    return b;
}

QByteArray dump_json(const ojson& value, int indent) {
    // Every negative indent becomes -1, the compact form. The replace handler puts U+FFFD for
    // invalid UTF-8 inside a string, where the default handler would throw.
    return QByteArray::fromStdString(value.dump(indent < 0 ? -1 : indent, ' ', false,
                                                nlohmann::json::error_handler_t::replace));
}

// ---- passagenum.json ----

std::optional<ojson> PassageNumFile::read_any() {
    bool ok = false;
    const QByteArray bytes = read_file(path_, &ok);
    if (!ok) return std::nullopt;
    // UTF-8 goes first because its strict byte rules seldom accept Korean CP949 text, while the
    // double-byte table may read UTF-8 bytes as wrong letters. An encoding wins only if the text
    // also parses as an object, and file_encoding changes only then.
    for (const QString& enc : {QStringLiteral("utf-8"), QStringLiteral("cp949"), QStringLiteral("euc-kr")}) {
        const auto text = decode_text(bytes, enc);
        if (!text) continue;
        if (auto obj = parse_object(*text)) {
            // EUC-KR bytes are CP949 bytes: the file is written back in the same bytes as CP949.
            file_encoding = enc == QStringLiteral("euc-kr") ? QStringLiteral("cp949") : enc;
            return obj;
        }
    }
    return std::nullopt;
}

bool PassageNumFile::load_flag(const QString& key) {
    // A missing file, unreadable content, a missing key and a value that is not a boolean all give
    // false. Each call reads the file afresh.
    if (!QFileInfo::exists(path_)) return false;
    const auto obj = read_any();
    if (!obj || !obj->contains(u8(key))) return false;
    return json_bool((*obj)[u8(key)]);
}

QString PassageNumFile::load_text(const QString& key) {
    if (!QFileInfo::exists(path_)) return QString();
    const auto obj = read_any();
    if (!obj || !obj->contains(u8(key))) return QString();
    return json_text((*obj)[u8(key)]);
}

bool PassageNumFile::save_flag(const QString& key, bool value) { return save_value(key, value); }

bool PassageNumFile::save_text(const QString& key, const QString& text) { return save_value(key, u8(text.trimmed())); }

bool PassageNumFile::save_value(const QString& key, const ojson& value) {
    // The whole object is read, changed and written back, so the other flags and texts in the file
    // survive a save of one key.
    ojson obj = ojson::object();
    if (QFileInfo::exists(path_)) {
        bool ok = false;
        const QByteArray bytes = read_file(path_, &ok);
        std::optional<ojson> parsed;
        if (ok) {
            // The remembered encoding is tried first. For a CP949 file and a new object, "utf-8"
            // fails, read_any() sets file_encoding to "cp949", and the encoding step below then
            // writes CP949 again.
            if (auto text = decode_text(bytes, file_encoding)) parsed = parse_object(*text);
            if (!parsed) parsed = read_any();
        }
        if (parsed)
            obj = std::move(*parsed);
        else
            qInfo("JSON decode error. Overwriting the file.");
    }
    obj[u8(key)] = value;
    // The JSON library emits UTF-8; the detour through QString allows the text to be encoded anew
    // in the file's own encoding.
    const QString text = QString::fromUtf8(dump_json(obj, 4));
    auto bytes = encode_text(text, file_encoding);
    if (!bytes) {
        // A character this encoding cannot hold: UTF-8 keeps it, and the file stays UTF-8 from now on.
        file_encoding = QStringLiteral("utf-8");
        bytes = text.toUtf8();
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    return workbook::write_file_atomically(path_, *bytes);
}

// ---- other files ----

ojson read_json_object(const QString& path) {
    bool ok = false;
    const QByteArray bytes = read_file(path, &ok);
    if (!ok) return ojson::object();
    // Unlike decode_text(), fromUtf8() does not fail on invalid bytes but replaces them, so
    // damaged characters alone do not discard the state.
    if (auto obj = parse_object(QString::fromUtf8(bytes))) return *obj;
    return ojson::object();
}

bool write_json_file(const QString& path, const ojson& value, int indent) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return workbook::write_file_atomically(path, dump_json(value, indent));
}

ojson load_last_state(const QString& path) { return read_json_object(path); }

bool save_last_state(const QString& path, const ojson& state) {
    ojson current = load_last_state(path);
    // The merge is one level deep: a given key replaces its old value whole, and keys not given
    // stay. set_last_tts_folder() relies on this to change its single key.
    for (auto it = state.begin(); it != state.end(); ++it) current[it.key()] = it.value();
    return write_json_file(path, current);
}

std::optional<QString> get_last_tts_folder(const QString& path) {
    const ojson s = load_last_state(path);
    if (s.contains("last_tts_folder") && s["last_tts_folder"].is_string()) {
        const QString f = qs(s["last_tts_folder"].get<std::string>());
        // An empty stored folder counts as none, so a returned path has at least one character.
        if (!f.isEmpty()) return f;
    }
    return std::nullopt;
}

bool set_last_tts_folder(const QString& path, const QString& folder) {
    ojson s = ojson::object();
    s["last_tts_folder"] = u8(folder);
    return save_last_state(path, s);
}

ojson load_last_state실모(const QString& path) {
    // Defaults are built only for a missing file. An existing file without a readable object gives
    // an empty object, for which reset() supplies the same "15".
    if (!QFileInfo::exists(path)) {
        ojson d = ojson::object();
        d["checkbox_vars"] = ojson::object();
        d["entry_vars"] = ojson::object();
        d["총문항수"] = "15";
        d["지문번호입력창"] = "";
        return d;
    }
    return read_json_object(path);
}

// Replaces the file without merging, so `state` has to be complete, as mock_state_json() builds
// it.
bool save_last_state실모(const QString& path, const ojson& state) { return write_json_file(path, state); }

QString passagenum_file() { return app_data_file(QStringLiteral("passagenum.json")); }
QString last_checkbox_state_file() { return app_data_file(QStringLiteral("make_questions_last_checkbox_state.json")); }
QString presets_file() { return app_data_file(QStringLiteral("checkbox_presets_make_questions.json")); }
QString mock_last_state_file() { return app_data_file(QStringLiteral("MOCKTEST_last_state.json")); }
QString mock_preset_file() { return app_data_file(QStringLiteral("MOCKTEST_preset.json")); }
QString checked_var_states_file() { return app_data_file(QStringLiteral("checked_var_states.json")); }
QString custom_prompt_file() { return app_data_file(QStringLiteral("custom_prompt.txt")); }
QString last_copy_question_file() { return app_data_file(QStringLiteral("last_copy_question.txt")); }

bool save_passage_texts(const MakeQuestionsState& state) {
    // One object serves all three saves, so the encoding found by the first is the one the next
    // tries first.
    PassageNumFile file(passagenum_file());
    bool ok = file.save_text(PassageNumFile::TEXT_문제, state.지문번호입력창in문제제작.value());
    // The save stands before `&& ok` so that it runs even after an earlier failure; the other way
    // round, one failed box would stop the rest from being saved.
    ok = file.save_text(PassageNumFile::TEXT_자료, state.지문번호입력창in자료제작.value()) && ok;
    ok = file.save_text(PassageNumFile::TEXT_실모, state.지문번호입력창.value()) && ok;
    return ok;
}

bool save_ticks_mock_and_flags(const MakeQuestionsState& state) {
    // The ticks are merged into their file, while the mock-test state and the group flags replace
    // theirs.
    bool ok = save_last_state(last_checkbox_state_file(), state.ticks_json());
    ok = save_last_state실모(mock_last_state_file(), state.mock_state_json()) && ok;
    ok = write_json_file(checked_var_states_file(), state.group_flags_json()) && ok;
    return ok;
}

QString load_custom_prompt() {
    bool ok = false;
    const QByteArray bytes = read_file(custom_prompt_file(), &ok);
    if (!ok) return QString();
    for (const QString& enc : {QStringLiteral("utf-8"), QStringLiteral("cp949"), QStringLiteral("euc-kr")})
        if (auto t = decode_text(bytes, enc)) return *t;
    // Latin-1 has a character for every byte value, so this last step cannot fail.
    return QString::fromLatin1(bytes);
}

}  // namespace sorvik::generation
