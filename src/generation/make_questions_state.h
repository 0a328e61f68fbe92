// The Make Questions dialog's plain state and its memory on disk.
//
// MakeQuestionsState holds every value the dialog shows (ticks in dialog order, group flags,
// the three passage-number boxes, the mock-test counts) so that the window is a thin view over
// it and the run copies plain data from it. The file helpers keep the state files of
// app_data_dir: "passagenum.json" (read as UTF-8, CP949 or EUC-KR and written back in the
// encoding found), the last ticks, the mock-test state, the group flags and the two preset
// stores. Every JSON object keeps its key order (ordered_json) and every save is atomic.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace sorvik::generation {

using ojson = nlohmann::ordered_json;

// The hints of the three passage-number boxes.
extern const QString HINT_문제출제;
extern const QString HINT_자료제작;
extern const QString HINT_실모;
extern const QString PRESET_PLACEHOLDER;   // "불러올 이름 선택"

// A passage-number box. While the grey hint is shown the box counts as empty to every reader.
struct PassageBox {
    QString hint;
    QString text;
    bool hint_shown = false;

    // What the readers see: the typed text, or nothing while the hint is shown.
    QString value() const { return hint_shown ? QString() : text; }
    void show_hint() { text = hint; hint_shown = true; }
    void set_text(const QString& t) { text = t; hint_shown = false; }
    // Focus gained: the hint goes away. Focus lost: an empty box shows the hint again.
    void focus_in() {
        if (hint_shown || text.trimmed() == hint) set_text(QString());
    }
    void focus_out() {
        if (text.trimmed().isEmpty()) show_hint();
    }
};

using TickList = std::vector<std::pair<QString, bool>>;
using TextList = std::vector<std::pair<QString, QString>>;

// Keys of the check boxes in dialog order.
QStringList 문제checkbox_keys();   // 41: Normal before Hard per type, "동형문제" last
QStringList 자료checkbox_keys();   // 8
QStringList 실모hard_keys();       // 8, in 실모rows order

struct MakeQuestionsState {
    TickList 문제checkbox_vars;
    TickList 자료checkbox_vars;
    bool 문제checked_var = true;
    bool 자료checked_var = false;
    bool 실모checked_var = false;
    PassageBox 지문번호입력창in문제제작{HINT_문제출제, QString(), false};
    PassageBox 지문번호입력창in자료제작{HINT_자료제작, QString(), false};
    PassageBox 지문번호입력창{HINT_실모, QString(), false};
    TextList 실모entry_vars;     // 19 types → count text
    TickList 실모checkbox_vars;  // "«type»_Hard" → tick
    QString 총문항수_var = QStringLiteral("15");

    // A fresh opening: group "문제" on, ticks and counts as remembered.
    void reset(const ojson& last_ticks, const ojson& mock_state);

    // Boxes of tabs "문제출제" and "자료제작"; a missing key counts as unticked.
    bool tick(const QString& key) const;
    bool set_tick(const QString& key, bool value);  // false when no box has the key

    // "함께 출제:" after a change of tab (0 문제출제, 1 자료제작, 2 실전모의).
    void on_tab_clicked(int index);
    void toggle_all_checkboxes(const QString& level);
    void untoggle_all_checkboxes();
    void toggle_all_checkboxes자료();
    void toggle_all_checkboxes실모();

    // Question and material presets (one store for both tabs).
    bool save_preset(ojson& presets, const QString& name) const;
    bool apply_preset(const ojson& presets, const QString& name);
    static bool delete_preset(ojson& presets, const QString& name);
    // Mock-test presets.
    bool save_preset실모(ojson& presets, const QString& name) const;
    bool apply_preset실모(const ojson& presets, const QString& name);

    ojson ticks_json() const;       // every key of both tabs → tick
    ojson mock_state_json() const;  // "checkbox_vars", "entry_vars", "총문항수", "지문번호입력창"
    ojson group_flags_json() const;
};

// Names of preset stores in their order.
QStringList preset_names(const ojson& presets);

// ---- text encodings of "passagenum.json" ----

// Decodes `bytes` in "utf-8" or "cp949"/"euc-kr" (both read through ICU's windows-949); none
// when the bytes are not valid in that encoding.
std::optional<QString> decode_text(const QByteArray& bytes, const QString& encoding);
// Encodes; none when a character has no code in that encoding.
std::optional<QByteArray> encode_text(const QString& text, const QString& encoding);

// JSON text as the state files write it: indent < 0 gives the compact form; non-ASCII
// characters as they are.
QByteArray dump_json(const ojson& value, int indent);

class PassageNumFile {
public:
    static inline const QString KEY_문제 = QStringLiteral("create_questions");
    static inline const QString KEY_자료 = QStringLiteral("create_data");
    static inline const QString KEY_실모 = QStringLiteral("create_mocktest");
    static inline const QString TEXT_문제 = QStringLiteral("입력된지문번호_문제제작");
    static inline const QString TEXT_자료 = QStringLiteral("입력된지문번호_자료제작");
    static inline const QString TEXT_실모 = QStringLiteral("입력된지문번호_실모");

    explicit PassageNumFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }
    // "utf-8" until a read found the file in another encoding.
    QString file_encoding = QStringLiteral("utf-8");

    bool load_flag(const QString& key);
    QString load_text(const QString& key);
    // Sets one key (a text is trimmed) and writes the whole object back.
    bool save_flag(const QString& key, bool value);
    bool save_text(const QString& key, const QString& text);

private:
    std::optional<ojson> read_any();
    bool save_value(const QString& key, const ojson& value);
    QString path_;
};

// ---- the other state files ----

// A JSON object file; an empty object for a missing or unreadable file.
ojson read_json_object(const QString& path);
bool write_json_file(const QString& path, const ojson& value, int indent = -1);

ojson load_last_state(const QString& path);
bool save_last_state(const QString& path, const ojson& state);  // merges the given keys
std::optional<QString> get_last_tts_folder(const QString& path);
bool set_last_tts_folder(const QString& path, const QString& folder);

ojson load_last_state실모(const QString& path);  // with the defaults of a missing file
bool save_last_state실모(const QString& path, const ojson& state);

// File names in app_data_dir.
QString passagenum_file();
QString last_checkbox_state_file();
QString presets_file();
QString mock_last_state_file();
QString mock_preset_file();
QString checked_var_states_file();
QString custom_prompt_file();
QString last_copy_question_file();

// The dialog's memory as a close writes it: the three passage-number boxes (trimmed, into
// "passagenum.json"), then the ticks, the mock-test state and the group flags.
bool save_passage_texts(const MakeQuestionsState& state);
bool save_ticks_mock_and_flags(const MakeQuestionsState& state);

// "custom_prompt.txt" as text: UTF-8, CP949, EUC-KR or Latin-1, the first that decodes the whole
// file; empty for a missing file.
QString load_custom_prompt();

}  // namespace sorvik::generation
