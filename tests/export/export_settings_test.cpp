// The booklet's layout record: its keys and value forms on disk, the fallbacks and messages of
// reading it back, the defaults, the cover window's submitted settings, the converter's
// settings, and the presets file.
#include "export/export_settings.h"
#include "platform/docx.h"
#include "shared/logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace sorvik;
using namespace sorvik::booklet;
using json = nlohmann::ordered_json;

namespace {

// Handed in wherever a default cover is needed, and compared as text. The tests do not create the
// file.
const QString kDefaultCover = QStringLiteral("/opt/sorvik/assets/bookcovers/default_bookcover01.docx");

// A layout that differs from the defaults in every field.
ExportLayout custom_layout() {
    // Each value must stay unlike the default-constructed one. The round-trip test loads a saved
    // copy of this layout into a fresh ExportLayout, so a key that is not written or not read
    // shows up as a difference only while the two differ.
    ExportLayout l;
    l.selected_font_for_title = "맑은 고딕";
    l.selected_font_for_num = "Arial";
    l.selected_font_for_text = "바탕";
    l.selected_font_for_exp = "돋움";
    l.size_heading = 14;
    l.size_num = 10.5;
    l.size_text = 9;
    l.size_exp = 6;
    l.color_heading = "#112233";
    l.color_num = "#445566";
    l.color_text = "#778899";
    l.color_exp = "#AABBCC";
    l.line_text = 1.5;
    l.line_exp = 1.3;
    // Assigning an int puts the switch in its number form, so the record holds 1 and not true. The
    // tests on the switch's form start from this.
    l.tagremoval_flag = 1;
    // The space and the Hangul are there on purpose: the path has to survive the UTF-8 file
    // unescaped.
    l.book_cover_path = "/covers/봄 표지.docx";
    l.text_school_grade = "2026 서울고 2학년";
    l.text_exam_type = "기말고사";
    l.text_week = "3주차";
    l.multicol_var = 1;
    return l;
}

// Gives each test a temporary folder and a logger of its own, since Google Test builds a new
// fixture object per test. Files go in through write() and come out through read(), and the
// messages of the code under test are looked at through records().
class SettingsFiles : public ::testing::Test {
protected:
    // The logger and the test share this handler, so what the logger records can be read back from
    // log. Without this call records() would stay empty, and the checks on messages would fail.
    void SetUp() override { logger.add_handler(log); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Replaces a file that is already there, which the colour test relies on when it writes the
    // same name in a loop. The file is closed when f goes out of scope, so the data is on disk
    // before the loader opens it. ASSERT_TRUE needs a void function, and its failure leaves only
    // this helper, not the calling test.
    void write(const QString& name, const QByteArray& data) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so compare
    // with expected content to show that a file exists.
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::vector<LogRecord> records() const { return log->records(); }

    QTemporaryDir dir;
    std::shared_ptr<MemoryLogHandler> log = std::make_shared<MemoryLogHandler>();
    Logger logger{QStringLiteral("settings-test"), LogLevel::Debug, nullptr};
};

// Lists the keys in the order they are stored. This says something about the file's order only
// because json is ordered_json here; the plain nlohmann::json sorts its keys.
QStringList keys_of(const json& j) {
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

}  // namespace

// ---- the record

TEST(ExportRecord, DefaultsGiveTheTwentyKeysInOrderWithTheirForms) {
    const json r = export_settings_record(default_export_layout(kDefaultCover));
    EXPECT_EQ(keys_of(r), (QStringList{"selected_font_for_title", "selected_font_for_num", "selected_font_for_text",
                                       "selected_font_for_exp", "size_heading", "size_num", "size_text", "size_exp",
                                       "color_heading", "color_num", "color_text", "color_exp", "line_text",
                                       "line_exp", "tagremoval_flag", "last_clicked_button", "two_column",
                                       "school_grade", "exam_type", "week"}));
    // Compares the dumped text and not the values, because nlohmann treats 12 and 12.0 as equal
    // while their text differs. Parsing the literal first removes its line breaks and keeps its
    // key order.
    EXPECT_EQ(r.dump(), json::parse(R"({"selected_font_for_title":"나눔고딕","selected_font_for_num":"나눔고딕",
        "selected_font_for_text":"나눔고딕","selected_font_for_exp":"나눔고딕","size_heading":12,"size_num":10,
        "size_text":8,"size_exp":7,"color_heading":"#335581","color_num":"#4B76B0","color_text":"#000000",
        "color_exp":"#000000","line_text":1.2,"line_exp":1.1,"tagremoval_flag":false,
        "last_clicked_button":"/opt/sorvik/assets/bookcovers/default_bookcover01.docx","two_column":0,
        "school_grade":"2025 한국학교 1학년 1학기","exam_type":"중간고사 내신대비","week":"1주차 숙제"})")
                            .dump());
    EXPECT_TRUE(r["size_heading"].is_number_integer()) << "whole sizes are written as 12";
    EXPECT_TRUE(r["tagremoval_flag"].is_boolean()) << "the defaults' switch is the JSON value false";
}

TEST(ExportRecord, UserValuesAndNoCover) {
    ExportLayout l = custom_layout();
    json r = export_settings_record(l);
    EXPECT_EQ(r["size_num"], 10.5);
    EXPECT_EQ(r["line_text"], 1.5);
    EXPECT_EQ(r["tagremoval_flag"], 1) << "0/1 from the cover window stays a number";
    EXPECT_TRUE(r["tagremoval_flag"].is_number_integer());
    EXPECT_EQ(r["last_clicked_button"], "/covers/봄 표지.docx");
    EXPECT_EQ(r["two_column"], 1);
    // The record carries the cover under last_clicked_button only. The book_cover_path key belongs
    // to what the cover window submits.
    EXPECT_FALSE(r.contains("book_cover_path"));

    // An empty path is written as a marker text. apply_record takes that marker for "no cover" and
    // puts the default cover in, so an empty path does not come back as empty.
    l.book_cover_path.clear();
    r = export_settings_record(l);
    EXPECT_EQ(r["last_clicked_button"], "No button clicked");
}

// ---- reading it back

TEST(ExportRecord, SizesAsWholeOrDecimalNumbersAndTheTagSwitchForms) {
    struct Case {
        const char* record;
        double size_heading;
        double line_text;
        bool tag_on;
        bool tag_boolean;
    };
    // The layout starts with size 14, spacing 1.5 and the switch on as the number 1.
    const Case cases[] = {
        {R"({"size_heading": 12, "line_text": 1, "tagremoval_flag": false})", 12, 1, false, true},
        {R"({"size_heading": 12.0, "line_text": 1.2, "tagremoval_flag": true})", 12, 1.2, true, true},
        {R"({"size_heading": 10.5, "tagremoval_flag": 0})", 10.5, 1.5, false, false},
        {R"({"tagremoval_flag": 1.0})", 14, 1.5, true, false},
        {R"({"size_heading": "12", "line_text": null, "tagremoval_flag": "1"})", 14, 1.5, true, false},
        {R"({"tagremoval_flag": 2})", 14, 1.5, true, false},
    };
    // A fresh layout per row, so a value that was not taken shows as 14 or 1.5. In the third row
    // 10.5 is taken, the absent line_text stays 1.5, and 0 turns the switch off in number form. In
    // the fifth the text "12" is no size and null is no spacing, so both stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ExportLayout l = custom_layout();
        apply_record(l, json::parse(c.record), kDefaultCover);
        EXPECT_EQ(l.size_heading, c.size_heading);
        EXPECT_EQ(l.line_text, c.line_text);
        EXPECT_EQ(l.tagremoval_flag.on, c.tag_on);
        // The form is kept beside the on/off state so that a switch read as true or false is
        // written as a boolean again, and one read as 0 or 1 as a number.
        EXPECT_EQ(l.tagremoval_flag.boolean_form, c.tag_boolean);
    }
}

// An absent key means one of two things. Fonts, sizes, colours, spacings and the tag switch keep
// what the layout held, while the cover, the column choice and the three cover texts go to their
// defaults, whatever was there before.
TEST(ExportRecord, MissingKeysKeepTheTypographyAndFallBackForTheRest) {
    ExportLayout l = custom_layout();
    apply_record(l, json::object(), kDefaultCover);
    ExportLayout expected = custom_layout();
    expected.book_cover_path = kDefaultCover;
    expected.multicol_var = 0;
    expected.text_school_grade = "2025 한국학교 1학년 1학기";
    expected.text_exam_type = "중간고사 내신대비";
    expected.text_week = "1주차 숙제";
    EXPECT_EQ(l, expected);

    // The marker text and an empty string both count as no cover, just like an absent key.
    for (const char* cover : {R"({"last_clicked_button": "No button clicked"})", R"({"last_clicked_button": ""})"}) {
        SCOPED_TRACE(cover);
        ExportLayout m = custom_layout();
        apply_record(m, json::parse(cover), kDefaultCover);
        EXPECT_EQ(m.book_cover_path, kDefaultCover);
    }
    // The column choice is read more freely than the sizes: the text "1" counts as 1 here, whereas
    // a size given as "12" is passed over. Text that is no number gives 0.
    for (const auto& [two, expected_two] : {std::pair{R"({"two_column": 1})", 1}, std::pair{R"({"two_column": "1"})", 1},
                                            std::pair{R"({"two_column": 1.0})", 1}, std::pair{R"({"two_column": "x"})", 0}}) {
        SCOPED_TRACE(two);
        ExportLayout m;
        apply_record(m, json::parse(two), kDefaultCover);
        EXPECT_EQ(m.multicol_var, expected_two);
    }
}

TEST_F(SettingsFiles, StoredSizesAndSpacingsOutOfRangeCountAsMissing) {
    // Values that would reach the booklet as a heading at -4.6e18 pt, text at -8 pt and a line
    // spacing of -3.8e16.
    write(LAST_STATE_FILE_NAME, R"({"size_heading": 1e300, "size_num": 0, "size_text": -8, "size_exp": 400.01,
                                    "line_text": -3.8e16, "line_exp": 5.5, "color_text": "#112233"})");
    ExportLayout l = custom_layout();
    ASSERT_TRUE(load_last_state(path(LAST_STATE_FILE_NAME), l, kDefaultCover, logger));
    // Compared field by field, because the layout as a whole does change: this record lacks the
    // cover, the column choice and the texts, and those fall back to defaults.
    const ExportLayout before = custom_layout();
    EXPECT_EQ(l.size_heading, before.size_heading);
    EXPECT_EQ(l.size_num, before.size_num);
    EXPECT_EQ(l.size_text, before.size_text);
    EXPECT_EQ(l.size_exp, before.size_exp);
    EXPECT_EQ(l.line_text, before.line_text);
    EXPECT_EQ(l.line_exp, before.line_exp);
    EXPECT_EQ(l.color_text, "#112233") << "the rest of the record is read";

    // The same limits hold for submitted settings. A default layout keeps 8 and 1.1 when offered
    // -8 and 0, while 400 and 0.5 lie on the limits and are accepted; 400.01 above is not.
    ExportLayout defaults;
    apply_submitted_settings(defaults, json::parse(R"({"size_text": -8, "line_exp": 0, "size_num": 400, "line_text": 0.5})"));
    EXPECT_EQ(defaults.size_text, 8);
    EXPECT_EQ(defaults.line_exp, 1.1);
    EXPECT_EQ(defaults.size_num, 400) << "the ends of the ranges are taken";
    EXPECT_EQ(defaults.line_text, 0.5);
}

// A stored colour the booklet cannot be made with ended the export in "not a colour": it counts
// as missing, in the last state and in what the cover window hands over, for each colour key.
TEST_F(SettingsFiles, StoredColoursThatAreNoColourCountAsMissing) {
    // Wrong lengths (0, 5, 7 and 9 digits), characters that are not hex digits, and values that
    // are not strings. "#-1-1-1" has the right length and would pass a check that reads each pair
    // as a signed number, since "-1" is one.
    const std::vector<json> not_colours = {"#zzzzzz", "", "#", "#12345", "#1234567", "#GG0000", "#FFF000FFF", "red",
                                           "#-1-1-1", 123, nullptr};
    const char* const keys[] = {"color_heading", "color_num", "color_text", "color_exp"};
    for (const char* key : keys)
        for (const json& value : not_colours) {
            SCOPED_TRACE(std::string(key) + " = " + value.dump());
            // 9.5 is neither the custom size (9) nor the default (8), so finding it afterwards
            // proves that the record was read and only the colour was passed over.
            json record = {{"size_text", 9.5}};
            record[key] = value;
            write(LAST_STATE_FILE_NAME, QByteArray::fromStdString(record.dump()));
            ExportLayout stored = custom_layout();
            ASSERT_TRUE(load_last_state(path(LAST_STATE_FILE_NAME), stored, kDefaultCover, logger));
            ExportLayout submitted;
            apply_submitted_settings(submitted, record);
            // The two readers start from different layouts, so each must keep its own earlier
            // colours: the custom ones for the last state, the defaults for the submitted
            // settings. The pair holds a pointer so that the layout checked is the very one that
            // was filled.
            for (const auto& [layout, expected] :
                 {std::pair{&stored, custom_layout()}, std::pair{&submitted, ExportLayout{}}}) {
                EXPECT_EQ(layout->color_heading, expected.color_heading);
                EXPECT_EQ(layout->color_num, expected.color_num);
                EXPECT_EQ(layout->color_text, expected.color_text);
                EXPECT_EQ(layout->color_exp, expected.color_exp);
                EXPECT_EQ(layout->size_text, 9.5) << "the rest of the record is read";
                // What the export makes of it: the booklet's styles.
                platform::docx::Document doc = platform::docx::Document::blank();
                EXPECT_NO_THROW(define_styles(doc, *layout));
            }
        }

    // Colours are taken as the booklet reads them.
    write(LAST_STATE_FILE_NAME, R"({"color_heading": "#A0B1C2", "color_num": "123456", "color_exp": "#fff"})");
    ExportLayout l;
    ASSERT_TRUE(load_last_state(path(LAST_STATE_FILE_NAME), l, kDefaultCover, logger));
    // The text is kept as written: a missing "#" is not added and the three-digit form is not
    // expanded.
    EXPECT_EQ(l.color_heading, "#A0B1C2");
    EXPECT_EQ(l.color_num, "123456");
    EXPECT_EQ(l.color_exp, "#fff");
}

TEST_F(SettingsFiles, SavedRecordIsUtf8IndentedAndReadsBackTheSameLayout) {
    const ExportLayout l = custom_layout();
    ASSERT_TRUE(save_last_state(path(LAST_STATE_FILE_NAME), export_settings_record(l), logger));
    const QByteArray text = read(LAST_STATE_FILE_NAME);
    // Pins the indent of four spaces and the first key.
    EXPECT_TRUE(text.startsWith("{\n    \"selected_font_for_title\": \"맑은 고딕\",\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"last_clicked_button\": \"/covers/봄 표지.docx\"")) << "non-ASCII as it is";
    EXPECT_FALSE(text.contains("\\u"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{LAST_STATE_FILE_NAME}) << "no temporary left";

    // Starts from the defaults, so every custom value found in it must have come from the file.
    ExportLayout back;
    ASSERT_TRUE(load_last_state(path(LAST_STATE_FILE_NAME), back, kDefaultCover, logger));
    EXPECT_EQ(back, l);
    EXPECT_TRUE(records().empty());
}

TEST_F(SettingsFiles, UnreadableLastStateLeavesTheLayoutAndSaysWhy) {
    write("broken.json", "{\"size_heading\": 14,");
    write("list.json", "[1, 2]");
    struct Case {
        QString file;
        LogLevel level;
        QString starts;
    };
    // Absent, malformed, valid JSON that is not an object, and a path that is a folder. Only the
    // absent file is a warning; the others are errors.
    const Case cases[] = {
        {path("absent.json"), LogLevel::Warning, "Preset last state file " + path("absent.json") + " does not exist."},
        {path("broken.json"), LogLevel::Error, "Error decoding JSON from " + path("broken.json") + ": "},
        {path("list.json"), LogLevel::Error, "Unexpected error loading preset last state: "},
        {dir.path(), LogLevel::Error, "Unexpected error loading preset last state: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Records pile up across the rows, and the check below expects exactly one.
        log->clear();
        ExportLayout l = custom_layout();
        EXPECT_FALSE(load_last_state(c.file, l, kDefaultCover, logger));
        // Nothing at all may change when the load fails. This differs from a readable record with
        // missing keys, where the cover, the column choice and the texts are reset.
        EXPECT_EQ(l, custom_layout());
        ASSERT_EQ(records().size(), 1u);
        EXPECT_EQ(records()[0].level, c.level);
        const QString message = records()[0].message;
        // The warning has a fixed text and is compared whole. The errors end in a detail that
        // depends on the cause, so only the start is compared, and the message must be longer than
        // that start.
        if (c.level == LogLevel::Warning)
            EXPECT_EQ(message, c.starts);
        else
            EXPECT_TRUE(message.startsWith(c.starts) && message.size() > c.starts.size()) << message.toStdString();
    }
}

TEST_F(SettingsFiles, AFailedSaveIsLoggedAndLeavesTheOldFile) {
    write(LAST_STATE_FILE_NAME, "{\"week\": \"old\"}");
    // The save fails because the folder is not there; saving does not create it.
    EXPECT_FALSE(save_last_state(path("no such folder/" + LAST_STATE_FILE_NAME), json::object(), logger));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].level, LogLevel::Error);
    EXPECT_TRUE(records()[0].message.startsWith("Could not save to file: ")) << records()[0].message.toStdString();
    EXPECT_EQ(read(LAST_STATE_FILE_NAME), "{\"week\": \"old\"}");
}

// ---- defaults and the cover window's submit

TEST(ExportLayoutDefaults, SetDefaultValuesKeepsOnlyTheTwoColumnChoice) {
    // The custom layout has two columns on and the default has them off, so the 1 expected below
    // can only be the kept choice. The switch goes back to its boolean form too, and is written as
    // false rather than 0.
    ExportLayout l = custom_layout();
    set_default_values(l, kDefaultCover);
    ExportLayout expected = default_export_layout(kDefaultCover);
    expected.multicol_var = 1;
    EXPECT_EQ(l, expected);
    EXPECT_TRUE(l.tagremoval_flag.boolean_form);
    EXPECT_EQ(export_settings_record(l)["tagremoval_flag"], false);
}

TEST(ExportLayoutDefaults, SubmittedSettingsTakeTheCoverOnlyWhenItHasAValue) {
    json submitted = export_settings_record(custom_layout());
    submitted["size_heading"] = 16.0;
    submitted["tagremoval_flag"] = 0;
    submitted["two_column"] = 0;
    // Submitted settings take the cover from book_cover_path. This marker must not affect it, and
    // in the null and empty rows the layout's earlier cover stays.
    submitted["last_clicked_button"] = "No button clicked";

    for (const json& cover : {json(nullptr), json(""), json("/covers/new.docx")}) {
        SCOPED_TRACE(cover.dump());
        ExportLayout l = default_export_layout(kDefaultCover);
        // Set to 1 so that the submitted 0 is seen to take effect.
        l.multicol_var = 1;
        json s = submitted;
        s["book_cover_path"] = cover;
        apply_submitted_settings(l, s);
        EXPECT_EQ(l.book_cover_path, cover.is_string() && !cover.get<std::string>().empty() ? "/covers/new.docx"
                                                                                            : kDefaultCover);
        EXPECT_EQ(l.size_heading, 16);
        EXPECT_EQ(l.selected_font_for_title, "맑은 고딕");
        EXPECT_EQ(l.text_week, "3주차");
        EXPECT_EQ(l.tagremoval_flag, TagRemovalFlag(0));
        EXPECT_EQ(l.multicol_var, 0);
    }
}

// The converter gets the fonts, sizes, colours and spacings in a nested layout, with the cover and
// texts beside it. The tag switch and the column choice become plain booleans, so the switch's
// written form is lost here.
TEST(ExportLayoutDefaults, ConverterSettingsCarryEveryValue) {
    const ExportLayout l = custom_layout();
    const ConverterSettings s = to_converter_settings(l, "1", "/opt/sorvik", "https://server.example");
    EXPECT_EQ(s.base_path, "/opt/sorvik");
    EXPECT_EQ(s.base_url, "https://server.example");
    EXPECT_EQ(s.applyoption_var, "1");
    EXPECT_EQ(s.layout.selected_font_for_text, "바탕");
    EXPECT_EQ(s.layout.size_num, 10.5);
    EXPECT_EQ(s.layout.color_exp, "#AABBCC");
    EXPECT_EQ(s.layout.line_exp, 1.3);
    EXPECT_TRUE(s.tagremoval_flag);
    EXPECT_TRUE(s.two_column);
    EXPECT_EQ(s.book_cover_path, "/covers/봄 표지.docx");
    EXPECT_EQ(s.text_exam_type, "기말고사");

    const ConverterSettings d = to_converter_settings(default_export_layout(kDefaultCover), "0", "/opt/sorvik", {});
    // The defaults can be reached by two routes, through the export layout and straight from the
    // converter. They have to agree, so a change to one needs the same change in the other.
    const ConverterSettings shipped = default_converter_settings("/opt/sorvik");
    EXPECT_EQ(d.layout.size_heading, shipped.layout.size_heading);
    EXPECT_EQ(d.layout.color_heading, shipped.layout.color_heading);
    EXPECT_EQ(d.text_school_grade, shipped.text_school_grade);
    EXPECT_FALSE(d.tagremoval_flag);
    EXPECT_FALSE(d.two_column);
}

// ---- the presets file

TEST_F(SettingsFiles, PresetsKeepTheOrderOfFirstInsertion) {
    json presets = json::object();
    presets["여름"] = export_settings_record(custom_layout());
    presets["basic"] = export_settings_record(default_export_layout(kDefaultCover));
    // Assigning through an existing key leaves its position alone; erasing and adding it again
    // would move it to the end.
    presets["여름"]["week"] = "5주차";  // replaced in place
    ASSERT_TRUE(write_edit_presets(path(EDIT_PRESETS_FILE_NAME), presets));

    const JsonObjectFile back = read_edit_presets(path(EDIT_PRESETS_FILE_NAME));
    EXPECT_EQ(back.state, JsonFileState::Ok);
    // "basic" would come first if the keys were sorted, so this order shows that insertion order
    // survives the file.
    EXPECT_EQ(keys_of(back.object), (QStringList{"여름", "basic"}));
    EXPECT_EQ(back.object["여름"]["week"], "5주차");

    write("odd.json", R"({"a": {"week": "1"}, "b": 3})");
    // An entry whose value is not an object is dropped, and the others are kept: b holds 3 and
    // goes, a stays.
    EXPECT_EQ(keys_of(read_edit_presets(path("odd.json")).object), QStringList{"a"});
    write("bad.json", "{");
    const JsonObjectFile bad = read_edit_presets(path("bad.json"));
    EXPECT_EQ(bad.state, JsonFileState::Invalid);
    EXPECT_TRUE(bad.object.empty());
    // An absent file has a state of its own, so a caller can tell "no presets yet" from a file
    // that does not parse.
    EXPECT_EQ(read_edit_presets(path("none.json")).state, JsonFileState::Missing);
}
