/*
 * Moves the layout between three forms: the ExportLayout in memory, a flat JSON record, and the
 * settings given to the converter. Small typed readers return nothing for an unusable value, and
 * the setters built on them then leave the field alone, so a damaged record cannot push a bad size
 * or colour into the layout. Loading goes from file to parsed object to apply_record, and saving
 * runs the other way through export_settings_record and write_json_file. The preset functions
 * share the same file reader and writer.
 */
#include "export/export_settings.h"

#include "platform/json_parse.h"
#include "shared/logging.h"
#include "workbook/file_util.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <exception>
#include <string>

namespace sorvik::booklet {

using json = nlohmann::ordered_json;

namespace {

// Gives null both for an absent key and for a value that is not an object, so callers need one
// test. The pointer refers into the object and is valid only while that object lives unchanged.
const json* member(const json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// An empty string is a value here, while a JSON null or a number is not. Callers that treat empty
// as missing must test for it themselves.
std::optional<QString> text_of(const json& object, const char* name) {
    const json* v = member(object, name);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

using RangeCheck = bool (*)(double);

// A number within the range the booklet allows; any other value counts as missing.
std::optional<double> number_of(const json& object, const char* name, RangeCheck in_range) {
    const json* v = member(object, name);
    // A number written as text, such as "12", is rejected here. With font_size_in_range, 1.5 is
    // rejected further down because the minimum is 2.
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d) || !in_range(d)) return std::nullopt;
    return d;
}

// false/true, 0/1 (also 0.0/1.0); anything else is no value.
std::optional<TagRemovalFlag> tag_flag_of(const json& object, const char* name) {
    const json* v = member(object, name);
    if (!v) return std::nullopt;
    if (v->is_boolean()) return TagRemovalFlag::boolean(v->get<bool>());
    if (v->is_number()) {
        const double d = v->get<double>();
        // Both 1 and 1.0 give the number form, which is later written back as 1. A value such as 2
        // falls through to no value.
        if (d == 0 || d == 1) return TagRemovalFlag(static_cast<int>(d));
    }
    return std::nullopt;
}

// The two-column choice as a whole number: an integer, a whole decimal number or a text that
// holds an integer; nothing otherwise.
std::optional<int> whole_number_of(const json& object, const char* name) {
    const json* v = member(object, name);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        const long long n = v->get<long long>();
        // Checked before the cast: 3000000000 does not fit an int and counts as no value.
        if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
        return std::nullopt;
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The 2e9 bound lies inside the int range, so the cast is defined. 1.0 gives 1, and 1.5
        // gives nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2e9) return static_cast<int>(d);
        return std::nullopt;
    }
    if (v->is_string()) {
        bool ok = false;
        // Surrounding blanks are allowed, so " 1 " gives 1, but "1.0" is not an integer text and
        // gives nothing.
        const int n = QString::fromStdString(v->get<std::string>()).trimmed().toInt(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Whole values as whole numbers (12), others as decimals (1.2).
json number_value(double v) {
    // The size bound keeps the cast within long long; larger values stay decimals.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<long long>(v);
    return v;
}

// toStdString yields UTF-8, the encoding the JSON library expects, and text_of reverses it.
json text_value(const QString& s) { return s.toStdString(); }

// An empty text that is present does overwrite the field.
void set_text(QString& field, const json& object, const char* name) {
    if (auto v = text_of(object, name)) field = *v;
}

// Uses the same range test on which define_styles throws, so a size taken from a record passes
// there too.
void set_size(double& field, const json& object, const char* name) {
    if (auto v = number_of(object, name, font_size_in_range)) field = *v;
}

// A spacing of 6 exceeds the maximum of 5, so the field keeps its earlier value.
void set_spacing(double& field, const json& object, const char* name) {
    if (auto v = number_of(object, name, line_spacing_in_range)) field = *v;
}

// A text that is no colour the booklet can be made with counts as missing.
void set_colour(QString& field, const json& object, const char* name) {
    if (auto v = text_of(object, name); v && colour_of(*v)) field = *v;
}

// The fonts, sizes, colours, spacings and the tag switch: present keys only.
void apply_typography(ExportLayout& l, const json& r) {
    set_text(l.selected_font_for_title, r, "selected_font_for_title");
    set_text(l.selected_font_for_num, r, "selected_font_for_num");
    set_text(l.selected_font_for_text, r, "selected_font_for_text");
    set_text(l.selected_font_for_exp, r, "selected_font_for_exp");
    set_size(l.size_heading, r, "size_heading");
    set_size(l.size_num, r, "size_num");
    set_size(l.size_text, r, "size_text");
    set_size(l.size_exp, r, "size_exp");
    set_colour(l.color_heading, r, "color_heading");
    set_colour(l.color_num, r, "color_num");
    set_colour(l.color_text, r, "color_text");
    set_colour(l.color_exp, r, "color_exp");
    set_spacing(l.line_text, r, "line_text");
    set_spacing(l.line_exp, r, "line_exp");
    // The flag is copied whole, so its boolean or number form travels with its value.
    if (auto f = tag_flag_of(r, "tagremoval_flag")) l.tagremoval_flag = *f;
}

// Writes the error only on failure, so the caller must pass an empty string and test that, not the
// data: an empty file also returns no bytes.
QByteArray read_all(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const QByteArray data = file.readAll();
    // readAll has no failure result of its own, so the file's error state is checked afterwards.
    // Bytes read before an error are still returned.
    if (file.error() != QFileDevice::NoError) *error = file.errorString();
    return data;
}

}  // namespace

// A flag made by boolean(true) is written as true, one made from the int 1 as 1.
json TagRemovalFlag::to_json() const {
    if (boolean_form) return on;
    return on ? 1 : 0;
}

ExportLayout default_export_layout(const QString& book_cover_path_default) {
    ExportLayout l;
    l.book_cover_path = book_cover_path_default;
    return l;
}

void set_default_values(ExportLayout& layout, const QString& book_cover_path_default) {
    // Saved first, because the next assignment overwrites the whole layout.
    const int two_column = layout.multicol_var;
    layout = default_export_layout(book_cover_path_default);
    layout.multicol_var = two_column;
}

// The ordered JSON type keeps insertion order, so the order of these statements is the order in
// the file. The key names must match those read by apply_typography and apply_record.
json export_settings_record(const ExportLayout& l) {
    json r = json::object();
    r["selected_font_for_title"] = text_value(l.selected_font_for_title);
    r["selected_font_for_num"] = text_value(l.selected_font_for_num);
    r["selected_font_for_text"] = text_value(l.selected_font_for_text);
    r["selected_font_for_exp"] = text_value(l.selected_font_for_exp);
    r["size_heading"] = number_value(l.size_heading);
    r["size_num"] = number_value(l.size_num);
    r["size_text"] = number_value(l.size_text);
    r["size_exp"] = number_value(l.size_exp);
    r["color_heading"] = text_value(l.color_heading);
    r["color_num"] = text_value(l.color_num);
    r["color_text"] = text_value(l.color_text);
    r["color_exp"] = text_value(l.color_exp);
    r["line_text"] = number_value(l.line_text);
    r["line_exp"] = number_value(l.line_exp);
    r["tagremoval_flag"] = l.tagremoval_flag.to_json();
    // An empty cover path is never written as such. When read back, the placeholder selects the
    // default cover, so "no cover" does not survive a save and load if that default is not empty.
    r["last_clicked_button"] = text_value(l.book_cover_path.isEmpty() ? NO_BUTTON_CLICKED : l.book_cover_path);
    r["two_column"] = l.multicol_var;
    r["school_grade"] = text_value(l.text_school_grade);
    r["exam_type"] = text_value(l.text_exam_type);
    r["week"] = text_value(l.text_week);
    return r;
}

void apply_record(ExportLayout& l, const json& r, const QString& book_cover_path_default) {
    apply_typography(l, r);
    const std::optional<QString> cover = text_of(r, "last_clicked_button");
    // An empty text also selects the default cover.
    l.book_cover_path = (!cover || cover->isEmpty() || *cover == NO_BUTTON_CLICKED) ? book_cover_path_default : *cover;
    // A boolean true is not a number, so it gives 0 here, unlike the tag switch, which accepts
    // both.
    l.multicol_var = whole_number_of(r, "two_column").value_or(0);
    // The defaults stand in only for a missing or non-text value; a text saved as empty stays
    // empty.
    l.text_school_grade = text_of(r, "school_grade").value_or(DEFAULT_SCHOOL_GRADE);
    l.text_exam_type = text_of(r, "exam_type").value_or(DEFAULT_EXAM_TYPE);
    l.text_week = text_of(r, "week").value_or(DEFAULT_WEEK);
}

bool load_last_state(const QString& path, ExportLayout& layout, const QString& book_cover_path_default,
                     Logger& logger) {
    // The layout is touched only after the file has proved to be a JSON object, so the early
    // returns leave no half-applied state.
    const JsonObjectFile file = read_json_object_file(path);
    switch (file.state) {
    case JsonFileState::Missing:
        logger.warning(QStringLiteral("Preset last state file %1 does not exist.").arg(path));
        return false;
    case JsonFileState::Invalid:
        logger.error(QStringLiteral("Error decoding JSON from %1: %2").arg(path, file.error));
        return false;
    case JsonFileState::NotAnObject:
    case JsonFileState::Unreadable:
        logger.error(QStringLiteral("Unexpected error loading preset last state: %1").arg(file.error));
        return false;
    case JsonFileState::Ok:
        break;
    }
    apply_record(layout, file.object, book_cover_path_default);
    return true;
}

bool save_last_state(const QString& path, const json& record, Logger& logger) {
    QString error;
    if (write_json_file(path, record, &error)) return true;
    logger.error(QStringLiteral("Could not save to file: %1").arg(error));
    return false;
}

// Unlike apply_record, this resets nothing: an absent key keeps the current cover, texts and
// column choice. The cover is read from "book_cover_path", and "last_clicked_button" is ignored.
void apply_submitted_settings(ExportLayout& l, const json& submitted) {
    apply_typography(l, submitted);
    if (auto cover = text_of(submitted, "book_cover_path"); cover && !cover->isEmpty()) l.book_cover_path = *cover;
    set_text(l.text_school_grade, submitted, "school_grade");
    set_text(l.text_exam_type, submitted, "exam_type");
    set_text(l.text_week, submitted, "week");
    if (auto two = whole_number_of(submitted, "two_column")) l.multicol_var = *two;
}

ConverterSettings to_converter_settings(const ExportLayout& l, const QString& applyoption_var,
                                        const QString& base_path, const QString& base_url) {
    ConverterSettings s;
    s.base_path = base_path;
    s.layout = l;  // the style part of the layout
    // The converter gets a plain on or off; the form of the flag matters only for the record.
    s.tagremoval_flag = l.tagremoval_flag.on;
    s.applyoption_var = applyoption_var;
    s.book_cover_path = l.book_cover_path;
    s.text_school_grade = l.text_school_grade;
    s.text_exam_type = l.text_exam_type;
    s.text_week = l.text_week;
    // A nonzero number counts as two columns, so 2 has the same effect as 1.
    s.two_column = l.multicol_var != 0;
    s.base_url = base_url;
    return s;
}

// ---- JSON object files

JsonObjectFile read_json_object_file(const QString& path) {
    JsonObjectFile out;
    // The result starts out as Missing with an empty object, so an absent file needs no further
    // work and is not reported as unreadable.
    if (!QFileInfo::exists(path)) return out;
    QString error;
    const QByteArray data = read_all(path, &error);
    if (!error.isEmpty()) {
        out.state = JsonFileState::Unreadable;
        out.error = error;
        return out;
    }
    std::string why;
    json parsed = platform::parse_ordered_json(data, &why);
    // The parser signals bad input with a discarded value and puts the reason in the string. This
    // must be tested before the kind of value is.
    if (parsed.is_discarded()) {
        out.state = JsonFileState::Invalid;
        out.error = QString::fromStdString(why);
        return out;
    }
    if (!parsed.is_object()) {
        out.state = JsonFileState::NotAnObject;
        // For a file containing [1, 2] the text reads "the file holds array, not a JSON object".
        out.error = QStringLiteral("the file holds %1, not a JSON object").arg(QString::fromUtf8(parsed.type_name()));
        return out;
    }
    out.state = JsonFileState::Ok;
    out.object = std::move(parsed);
    return out;
}

bool write_json_file(const QString& path, const json& value, QString* error) {
    std::string text;
    try {
        // The text is built completely before the file is touched. The dump throws on a string
        // that is not valid UTF-8, and the handler turns that into an error with the existing file
        // left as it was.
        text = value.dump(4, ' ', false);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return workbook::write_file_atomically(path, QByteArray::fromStdString(text), error);
}

JsonObjectFile read_edit_presets(const QString& path) {
    JsonObjectFile file = read_json_object_file(path);
    json kept = json::object();
    // After a failed read the object is empty, so the loop does nothing, and the state and error
    // pass through unchanged. Kept entries retain their order.
    for (auto it = file.object.begin(); it != file.object.end(); ++it)
        if (it.value().is_object()) kept[it.key()] = it.value();
    file.object = std::move(kept);
    return file;
}

bool write_edit_presets(const QString& path, const json& presets, QString* error) {
    return write_json_file(path, presets, error);
}

// An empty path stays empty instead of becoming ".docx". An existing suffix is respected, so
// "book.pdf" is unchanged while "book" becomes "book.docx".
QString with_docx_extension(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QStringLiteral(".docx");
}

}  // namespace sorvik::booklet
