// The per-type options: the option file "make_questions_options.json" as the option dialogs
// read and write it, the range check of their entries, the reset of the file to defaults, the
// table of the thirteen dialogs and the launchers' choice of passage numbers. Plain logic; the
// dialogs in ui/ are thin layers over it.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace sorvik::options {

inline const QString MAKE_QUESTIONS_OPTIONS_FILE = QStringLiteral("make_questions_options.json");
// The option file in app_data_dir.
QString make_questions_options_file();

// The four range texts of a dialog: Normal min ~ max, Hard min ~ max.
struct RangeTexts {
    QString normal_min, normal_max, hard_min, hard_max;
    bool operator==(const RangeTexts&) const = default;
};

// One of the thirteen dialogs, as the table of the dialogs gives it.
struct OptionDialogKind {
    QString 유형;           // the type name of the title and the intro ("내용일치(한)")
    QString class_name;     // "QuestionOptions내용일치한"
    QString prefix;         // key prefix of the option file; empty for the manual-only dialogs
    std::optional<RangeTexts> defaults;  // the range dialogs' defaults; none without ranges
    bool mode_buttons = false;           // the two radio buttons of the mode
    QString mode_heading, mode1, mode2;  // "정답 갯수:", "정답 1개", "정답 2개"
    QString manual_text;    // the manual-placement button's text; empty when there is none

    QString title() const { return 유형 + QStringLiteral(" 옵션"); }
    QString intro() const { return 유형 + QStringLiteral(" 세부 옵션을 설정합니다. (모든 문항에 적용됩니다)"); }
    // Range or mode dialogs hold "확인"; the seven others only the manual button.
    bool has_confirm() const { return !prefix.isEmpty(); }
};

// The dialog of a type name ("빈칸추론", "내용일치(한)"); null for a type without one.
const OptionDialogKind* option_dialog_kind(const QString& 유형);
// The thirteen, in the order of the table.
const QStringList& option_dialog_types();

// What a dialog shows at opening.
struct OptionValues {
    RangeTexts ranges;
    int mode = 1;
};

// The dialog's values from the file at `path`: each present key gives its value, a missing key
// its default (mode 1); a missing file, one that cannot be read or parsed, or one that holds no
// object gives all defaults and mode 1. `defaults` is empty for a mode-only dialog.
OptionValues load_option_values(const QString& path, const QString& prefix, const RangeTexts& defaults);

// Merges the dialog's keys into the file at `path`: existing keys keep their place, new ones are
// appended in the order Normal min, Normal max, Hard min, Hard max, mode; every other key stays.
// A file that cannot be read, is not JSON or holds no object is replaced by an object of these
// keys. Without `ranges` only the mode key is written; without `mode` a stored mode stays as it
// is (1 when there is none), for the dialogs that have no mode control. The folder is created when missing and
// the file is replaced atomically. False with `error` set when the write failed.
bool save_option_values(const QString& path, const QString& prefix, const std::optional<RangeTexts>& ranges,
                        std::optional<int> mode, QString* error = nullptr);

// The option file's text: UTF-8, non-ASCII as is, indentation 4.
QByteArray option_file_bytes(const nlohmann::ordered_json& object);

// ---- the range check of one row ----

inline const QString RANGE_WARNING_TITLE = QStringLiteral("경고");
inline const QString RANGE_NOT_NUMBER_TEXT = QStringLiteral("숫자를 입력해주세요.");

struct RangeCheck {
    enum class Result { Valid, NotNumber, MaxRaised };
    Result result = Result::Valid;
    QString new_max;  // MaxRaised: the min's number, which the max entry takes
    QString message;  // the warning's text; empty when valid
    bool valid() const { return result == Result::Valid; }
};

// Whole numbers only (an optional sign and decimal digits, after trimming); a max below its
// min is raised to the min's number and counts as invalid this time. No other bound applies.
RangeCheck check_range(const QString& min_text, const QString& max_text);

// ---- the reset "문제 출제 옵션 초기화" ----

inline const QString RESET_TITLE = QStringLiteral("옵션 초기화");
inline const QString RESET_QUESTION =
    QStringLiteral("모든 문제 출제 옵션을 기본값으로 되돌립니다 (ex: 정답 개수, 선지 길이 등). 진행 하시겠습니까?");
inline const QString RESET_DONE_TITLE = QStringLiteral("옵션 초기화 완료");
inline const QString RESET_DONE_TEXT = QStringLiteral("모든 문제 출제 옵션이 기본값으로 변경되었습니다.");

// The 21 keys the reset writes, in their order.
nlohmann::ordered_json default_options_object();
// Writes them over the file at `path` (whatever it held is dropped); false with `error` set
// when the folder or the file could not be written.
bool write_default_options(const QString& path, QString* error = nullptr);

// ---- the launchers ----

enum class LauncherKind {
    RangeOrMode,    // 내용일치, 내용일치한, 추론, 추론불가, 요지: their arguments are ignored
    ManualWithMock, // 어휘3단계, 함축의미, 빈칸추론: from the tab "실전모의" they read its box
    Manual,         // 순서, 삽입, 요약, 영작1, 영작2: always the box of "문제출제"
    FromReview,     // 빈칸추론_option_from검토창: reads no box, no manual button
    SameForm,       // 동형문제_option: the same-form sample editor
};

struct LauncherInfo {
    LauncherKind kind;
    QString 유형;  // the dialog's type ("내용일치(한)" for 내용일치한_option)
};

// The launcher of a name ("빈칸추론_option"); a name with parentheses ("내용일치(한)_option")
// names the same launcher as without. None for an unknown name.
std::optional<LauncherInfo> launcher_info(const QString& launcher);
// The fifteen names.
const QStringList& launcher_names();
// A launcher's name as the table keys it: without parentheses ("내용일치(한)_option" →
// "내용일치한_option").
QString normalized_launcher_name(const QString& launcher);

inline const QString NO_PASSAGE_IDS_TITLE = QStringLiteral("Info");
inline const QString NO_PASSAGE_IDS_TEXT = QStringLiteral("출제할 지문번호가 입력되지 않았습니다.");

// The passage numbers a manual launcher hands to its dialog. `실모flag_given`: a row of the
// composer called it (no box is read, no passage numbers). The box texts are what the readers
// of the two boxes see (empty while a box shows its hint).
struct PassageChoice {
    bool refused = false;               // a box to read was empty: "Info", nothing opens
    std::optional<QString> passage_ids; // the trimmed text read; none in mock-test mode
};
PassageChoice choose_passage_ids(LauncherKind kind, bool 자동실모flag, bool 실모flag_given,
                                 const QString& 문제출제_box, const QString& 실전모의_box);

// ---- the hand-marked passages ----

// The key of save_manual_placement_text일반: "12 // 빈칸추론".
QString manual_text_key(const QString& passage_id, const QString& 유형);
// The key of save_manual_placement_text실모: "12 // 빈칸추론_Hard".
QString manual_text_key_실모(const QString& passage_id, const QString& 유형, const QString& 난이도);

}  // namespace sorvik::options
