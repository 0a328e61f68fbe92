// The cover window's form as plain values: the record it writes, what a record sets, the
// cover a record selects and the font list.
#include "export/cover_options.h"
#include "export/export_settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using namespace booklet;
using json = nlohmann::ordered_json;

// The form holds its sizes as text, such as "12", and the record as decimal numbers, such as 12.0.
// The one font name given to the default form ends up in all four font fields.
TEST(CoverForm, RecordHoldsDecimalSizesInTableOrderAndTheSubmitAddsTheCover) {
    CoverForm f = default_cover_form(QStringLiteral("나눔고딕"));
    f.selected_cover = QStringLiteral("/covers/a.docx");
    f.tagremoval = true;
    const auto record = cover_form_record(f);
    ASSERT_TRUE(record);
    // Comparing the dumped text fixes what a comparison of values would let through: the order of
    // the keys, 12.0 instead of 12, and the ticks written as 1 and 0 instead of true and false.
    EXPECT_EQ(record->dump(),
              R"({"selected_font_for_title":"나눔고딕","selected_font_for_num":"나눔고딕","selected_font_for_text":"나눔고딕",)"
              R"("selected_font_for_exp":"나눔고딕","color_heading":"#335581","size_heading":12.0,"color_num":"#4B76B0",)"
              R"("size_num":10.0,"color_text":"#000000","size_text":8.0,"line_text":1.2,"color_exp":"#000000",)"
              R"("size_exp":7.0,"line_exp":1.1,"tagremoval_flag":1,"last_clicked_button":"/covers/a.docx","two_column":0,)"
              R"("school_grade":"2025 한국학교 1학년 1학기","exam_type":"중간고사 내신대비","week":"1주차 숙제"})");

    const json submitted = submitted_settings(*record);
    std::vector<std::string> keys;
    for (auto it = submitted.begin(); it != submitted.end(); ++it) keys.push_back(it.key());
    // The record has 20 keys and the submit adds one. The new key goes in right after
    // last_clicked_button at index 15, so two_column and those behind it move down by one.
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[15], "last_clicked_button");
    EXPECT_EQ(keys[16], "book_cover_path");
    EXPECT_EQ(submitted["book_cover_path"], "/covers/a.docx");

    // No cover can be expressed in two ways, as an empty optional or as the marker text. Both must
    // give the same record, with a null path and not an empty or made-up one.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(NO_BUTTON_CLICKED)}) {
        f.selected_cover = none;
        const json s = submitted_settings(*cover_form_record(f));
        EXPECT_EQ(s["last_clicked_button"], "No button clicked");
        EXPECT_TRUE(s["book_cover_path"].is_null());
    }
}

TEST(CoverForm, AnEntryThatIsNoNumberGivesNoRecord) {
    for (QString CoverForm::*entry : {&CoverForm::line_text, &CoverForm::line_exp}) {
        // A fresh form in each round, so that the one entry spoiled below is the only possible
        // reason for the refusal.
        CoverForm f = default_cover_form("x");
        f.*entry = QStringLiteral("abc");
        EXPECT_FALSE(cover_form_record(f));
    }
    CoverForm f = default_cover_form("x");
    f.exp.size = QStringLiteral("");
    EXPECT_FALSE(cover_form_record(f));
    // Spaces around a number are accepted, while the empty entry above is not read as 0 or as the
    // default.
    f.exp.size = QStringLiteral(" 9.5 ");
    ASSERT_TRUE(cover_form_record(f));
    EXPECT_EQ((*cover_form_record(f))["size_exp"], 9.5);
}

TEST(CoverForm, SizesAndSpacingsOutsideTheirRangeGiveNoRecordAndCountAsMissingWhenStored) {
    // Sizes from 2 to 400 points, spacings from half to five times single.
    struct Entry {
        // An entry sets either plain alone, for a field of the form itself, or in_group together
        // with group, for a field inside one of the font groups. The test below picks the path by
        // whether plain is null.
        QString CoverForm::*plain = nullptr;
        QString CoverFontGroup::*in_group = nullptr;
        CoverFontGroup CoverForm::*group = nullptr;
        QStringList refused;
        QStringList taken;
    };
    // 1.99 and 400.5 lie just outside the limits, and the limits themselves are in the taken
    // lists. "inf" and "nan" can be parsed as numbers; nan is false in every ordered comparison,
    // so a check that only asks "too small or too large" would let it through.
    const QStringList bad_sizes = {"1e300", "-8", "0", "1.99", "400.5", "inf", "nan"};
    const std::vector<Entry> entries = {
        {nullptr, &CoverFontGroup::size, &CoverForm::title, bad_sizes, {"2", "400", "10.5"}},
        {nullptr, &CoverFontGroup::size, &CoverForm::text, bad_sizes, {"2"}},
        {&CoverForm::line_text, nullptr, nullptr, {"0", "-3.8e16", "0.49", "5.01", "1e300"}, {"0.5", "5", "1.15"}},
        {&CoverForm::line_exp, nullptr, nullptr, {"0", "-1"}, {"0.5"}},
    };
    for (const Entry& e : entries) {
        for (const QStringList* values : {&e.refused, &e.taken})
            for (const QString& value : *values) {
                SCOPED_TRACE(value.toStdString());
                CoverForm f = default_cover_form("x");
                (e.plain ? f.*e.plain : f.*e.group.*e.in_group) = value;
                // The comparison is between addresses: it is true while the loop runs over the
                // taken list, so one line expects a record there and none for the refused values.
                EXPECT_EQ(bool(cover_form_record(f)), values == &e.taken);
            }
    }

    // The same values stored in a last state or a preset show as the defaults.
    CoverForm f = default_cover_form("x");
    // Reading a record does not fail on such values; each is replaced on its own. The texts
    // expected below are those of the default form, hence "12" and not "12.0".
    apply_record_to_form(f, json::parse(R"({"size_heading": 1e300, "size_num": 0, "size_text": -8, "size_exp": 401,
                                            "line_text": -3.8e16, "line_exp": 0.2})"));
    EXPECT_EQ(f.title.size, "12");
    EXPECT_EQ(f.num.size, "10");
    EXPECT_EQ(f.text.size, "8");
    EXPECT_EQ(f.exp.size, "7");
    EXPECT_EQ(f.line_text, "1.2");
    EXPECT_EQ(f.line_exp, "1.1");
    ASSERT_TRUE(cover_form_record(f)) << "so the window can submit at once";
}

// A stored colour that is no colour shows the group's default colour, so that "선택" hands over
// one the booklet can be made with; a colour is taken as the booklet reads it.
TEST(CoverForm, StoredColoursThatAreNoColourShowTheDefaults) {
    // Wrong digits, an empty text, five digits, a number and a null: the last two are not even
    // text, so the type has to be checked before the colour is read.
    for (const json& value : {json("#zzzzzz"), json(""), json("#12345"), json("#GG0000"), json(7), json(nullptr)}) {
        SCOPED_TRACE(value.dump());
        CoverForm f = default_cover_form("x");
        // Starting from a colour that is no default shows that the defaults are really set by the
        // call and were not just left in the form.
        f.title.color = f.num.color = f.text.color = f.exp.color = "#010203";
        apply_record_to_form(f, {{"color_heading", value}, {"color_num", value}, {"color_text", value},
                                 {"color_exp", value}, {"week", "2주차"}});
        EXPECT_EQ(f.title.color, "#335581");
        EXPECT_EQ(f.num.color, "#4B76B0");
        EXPECT_EQ(f.text.color, "#000000");
        EXPECT_EQ(f.exp.color, "#000000");
        // The bad colours do not stop the reading: the other keys of the same record still take
        // effect.
        EXPECT_EQ(f.week, "2주차");
    }
    CoverForm f = default_cover_form("x");
    apply_record_to_form(f, {{"color_heading", "#A0B1C2"}, {"color_exp", "#fff"}});
    EXPECT_EQ(f.title.color, "#A0B1C2");
    // The short form is kept as it was written and not expanded to six digits.
    EXPECT_EQ(f.exp.color, "#fff");
}

TEST(CoverForm, ARecordSetsEveryWidgetAndMissingKeysTakeTheDefaults) {
    CoverForm f = default_cover_form(QStringLiteral("UI Font"));
    f.tagremoval = true;
    apply_record_to_form(f, json::parse(R"({"size_heading": 14.0, "size_num": 11, "color_text": "#112233",
                                            "tagremoval_flag": false, "two_column": 1, "week": "3주차"})"));
    // The text follows the type of the stored number: 14.0 is a decimal and keeps its ".0", while
    // the 11 below is an integer and shows none.
    EXPECT_EQ(f.title.size, "14.0");
    EXPECT_EQ(f.num.size, "11");
    EXPECT_EQ(f.text.size, "8");
    EXPECT_EQ(f.text.color, "#112233");
    EXPECT_EQ(f.title.font, "나눔고딕") << "a missing key takes the record's default, not the UI font";
    EXPECT_FALSE(f.tagremoval) << "false from the export handover unticks";
    EXPECT_TRUE(f.two_column);
    EXPECT_EQ(f.week, "3주차");
    EXPECT_EQ(f.exam_type, DEFAULT_EXAM_TYPE);

    // Each case sets the tick before the record is read, because the same form is used throughout.
    // For 1, 0 and true the tick changes; for 2 and for the text "1" it ends as it began.
    struct Case {
        const char* value;
        bool before;
        bool after;
    } cases[] = {{"1", false, true}, {"0", true, false}, {"true", false, true}, {"2", true, true}, {"\"1\"", false, false}};
    for (const auto& c : cases) {
        f.tagremoval = c.before;
        apply_record_to_form(f, json::parse(std::string(R"({"tagremoval_flag": )") + c.value + "}"));
        EXPECT_EQ(f.tagremoval, c.after) << c.value;
    }
}

TEST(CoverForm, TheLastStateFallsBackToTheDefaultCoverAPresetDoesNot) {
    QTemporaryDir dir;
    const QString present = dir.filePath("present.docx");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. Only its existence matters. The gone and the fallback cover are never created.
    QFile(present).open(QIODevice::WriteOnly);
    const QString gone = dir.filePath("gone.docx");
    const QString fallback = dir.filePath("default_bookcover01.docx");
    auto record = [](const QString& cover) { return json{{"last_clicked_button", cover.toStdString()}}; };
    EXPECT_EQ(cover_selected_by(record(present), true, fallback), present);
    // The flag tells the last state (true) from a preset (false). The same missing cover gives the
    // default in the first case and keeps its own path in the second.
    EXPECT_EQ(cover_selected_by(record(gone), true, fallback), fallback);
    EXPECT_EQ(cover_selected_by(record(gone), false, fallback), gone);
    // The marker is not a path to a missing file: it means that no cover was chosen, so it is
    // passed on and not replaced by the default.
    EXPECT_EQ(cover_selected_by(record(NO_BUTTON_CLICKED), true, fallback), NO_BUTTON_CLICKED);
    // A record without the key gives an empty optional, which stays distinct from the marker for
    // "none chosen".
    EXPECT_EQ(cover_selected_by(json{{"week", "x"}}, true, fallback), std::nullopt);
}

TEST(CoverForm, NumbersShowAsTheRecordHoldsThem) {
    // Both values are twelve, but only the decimal one shows ".0", so a number looks in the entry
    // as it does in the stored JSON.
    EXPECT_EQ(number_entry_text(json(12.0)), "12.0");
    EXPECT_EQ(number_entry_text(json(12)), "12");
    EXPECT_EQ(number_entry_text(json(1.2)), "1.2");
    EXPECT_EQ(number_entry_text(json(10.5)), "10.5");
}

TEST(CoverForm, FontListKeepsLatinAndHangulNamesHangulFirst) {
    // Left out are the name with "@", the repeated one, the kana one, "Ärger" and "1Font", so a
    // letter with an umlaut or a digit at the front is enough to drop a name. " Spaced" stays in
    // spite of its leading space.
    const QStringList installed = {"Noto Sans", "@나눔고딕", "나눔고딕", "DejaVu Sans", "나눔고딕", " Spaced", "さくら",
                                   "Ärger", "맑은 고딕", "1Font", "Arial", "Font 한글"};
    // One Hangul letter anywhere puts a name in the first group, as "Font 한글" shows. Each group is
    // sorted by character code, so "F" comes before the Hangul letters and the leading space
    // before "Arial".
    EXPECT_EQ(list_system_fonts(installed),
              (QStringList{"Font 한글", "나눔고딕", "맑은 고딕", " Spaced", "Arial", "DejaVu Sans", "Noto Sans"}));
}

}  // namespace
}  // namespace sorvik::test
