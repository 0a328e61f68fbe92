// The booklet's layout record (`ExportSettings`) and the values the main window keeps between
// exports: fonts, sizes and colours of four text classes, two line spacings, the level-tag
// removal, the cover and its three texts, the two-column choice.
//
// The record is one flat JSON object. Its files live in the app-data folder:
// "export_options_presets_last_state.json" (the last state) and "edit_presets.json" (named
// presets). Writers replace the whole file atomically, UTF-8 with non-ASCII characters as they
// are, indented by 4. Readers accept sizes and spacings as whole or decimal numbers and the
// tag-removal switch as false/true or 0/1.
//
// Plain code, no widgets: the main window's handover and the cover window call it, tests too.
#pragma once

#include "export/converter.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace sorvik {

class Logger;

namespace booklet {

inline const QString LAST_STATE_FILE_NAME = QStringLiteral("export_options_presets_last_state.json");
inline const QString EDIT_PRESETS_FILE_NAME = QStringLiteral("edit_presets.json");

// `last_clicked_button` when no cover is chosen.
inline const QString NO_BUTTON_CLICKED = QStringLiteral("No button clicked");

inline const QString DEFAULT_LAYOUT_FONT = QStringLiteral("나눔고딕");
inline const QString DEFAULT_SCHOOL_GRADE = QStringLiteral("2025 한국학교 1학년 1학기");
inline const QString DEFAULT_EXAM_TYPE = QStringLiteral("중간고사 내신대비");
inline const QString DEFAULT_WEEK = QStringLiteral("1주차 숙제");

// The tag-removal switch keeps the form in which it arrived, because the record writes it back
// in that form: the defaults hold the boolean false, the cover window hands over 0 or 1.
struct TagRemovalFlag {
    bool on = false;
    bool boolean_form = true;

    TagRemovalFlag() = default;
    // 0 or 1 as the cover window and the main window's start values give it.
    TagRemovalFlag(int value) : on(value != 0), boolean_form(false) {}  // NOLINT: implicit on purpose
    static TagRemovalFlag boolean(bool value) {
        TagRemovalFlag f;
        f.on = value;
        return f;
    }
    explicit operator bool() const { return on; }
    nlohmann::ordered_json to_json() const;
    bool operator==(const TagRemovalFlag&) const = default;
};

// The layout values of one export, named as the main window's fields.
// The style values (fonts, sizes, colours, spacing) come from StyleLayout with its defaults.
struct ExportLayout : StyleLayout {
    TagRemovalFlag tagremoval_flag;
    QString book_cover_path;  // empty: no cover chosen
    QString text_school_grade = DEFAULT_SCHOOL_GRADE;
    QString text_exam_type = DEFAULT_EXAM_TYPE;
    QString text_week = DEFAULT_WEEK;
    int multicol_var = 0;     // `two_column`

    bool operator==(const ExportLayout&) const = default;
};

// The defaults with `book_cover_path_default` as cover and one column.
ExportLayout default_export_layout(const QString& book_cover_path_default);

// Everything back to the defaults except the two-column choice.
void set_default_values(ExportLayout& layout, const QString& book_cover_path_default);

// The record of the layout, its 20 keys in file order: the four fonts, the four sizes, the
// four colours, line_text, line_exp, tagremoval_flag, last_clicked_button (the cover path, or
// "No button clicked" without one), two_column, school_grade, exam_type, week. Whole sizes and
// spacings are written as whole numbers.
nlohmann::ordered_json export_settings_record(const ExportLayout& layout);

// Sets the layout from a record, as the handover reads the last state: a missing key leaves
// a font, size, colour, spacing or the tag switch as it is; the cover falls back to
// `book_cover_path_default` (also for "No button clicked"), the two-column choice to 0 and the
// cover texts to their defaults. A value of the wrong type, a size or spacing outside the
// booklet's range and a colour that is no colour (document_styles.h) count as missing.
void apply_record(ExportLayout& layout, const nlohmann::ordered_json& record, const QString& book_cover_path_default);

// Reads the last-state file into the layout (apply_record). A missing file logs the warning
// "Preset last state file «path» does not exist."; invalid JSON logs "Error decoding JSON from
// «path»: «reason»"; any other failure "Unexpected error loading preset last state: «e»". In
// those cases the layout stays as it was. True when the record was applied.
bool load_last_state(const QString& path, ExportLayout& layout, const QString& book_cover_path_default,
                     Logger& logger);

// Writes the record to the last-state file; a failure is logged as "Could not save to file:
// «e»" and returns false.
bool save_last_state(const QString& path, const nlohmann::ordered_json& record, Logger& logger);

// What the cover window's "선택" hands over (the record plus `book_cover_path`) copied into the
// layout: fonts, sizes, colours, spacings, the tag switch, the cover only when
// `book_cover_path` has a value, the three cover texts and `two_column`. Keys that are missing
// or of the wrong type, sizes or spacings out of range and colours that are no colour leave
// their field as it is.
void apply_submitted_settings(ExportLayout& layout, const nlohmann::ordered_json& submitted);

// The converter's settings for one export. `applyoption_var` "1" lets the converter use the
// cover template.
ConverterSettings to_converter_settings(const ExportLayout& layout, const QString& applyoption_var,
                                        const QString& base_path, const QString& base_url);

// ---- JSON object files

// Invalid: not JSON at all; NotAnObject: valid JSON of another kind (a list, a number).
enum class JsonFileState { Ok, Missing, Invalid, NotAnObject, Unreadable };

struct JsonObjectFile {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();  // empty unless Ok
    JsonFileState state = JsonFileState::Missing;
    QString error;  // the reason, when not Ok or Missing
};

// A file that must hold one JSON object.
JsonObjectFile read_json_object_file(const QString& path);

// Writes the value indented by 4, non-ASCII as is, through a temporary file beside `path`.
bool write_json_file(const QString& path, const nlohmann::ordered_json& value, QString* error = nullptr);

// ---- "edit_presets.json": preset name -> record, in order of first insertion

// The presets; entries whose value is not an object are dropped. A file that is not Ok gives
// no presets (the state tells the cover window which message to show).
JsonObjectFile read_edit_presets(const QString& path);
bool write_edit_presets(const QString& path, const nlohmann::ordered_json& presets, QString* error = nullptr);

// The save dialog's default extension: ".docx" when the chosen name has none.
QString with_docx_extension(const QString& path);

}  // namespace booklet
}  // namespace sorvik
