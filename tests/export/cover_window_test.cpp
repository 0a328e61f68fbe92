// The cover and layout options window through its widgets: opening with and without a last
// state, "선택", "취소", Escape and Control+Return, presets, the cover strip's selection across
// import and delete, manage mode, and screenshots for a person to look at.
#include "cover_support.h"
#include "support/event_pump.h"

#include "export/export_settings.h"
#include "export/ui/scrollable_image_frame.h"
#include "export/ui/thumbnail_popup_window.h"
#include "shared/ui/dialogs.h"
#include "support/box_contrast.h"
#include "support/broken_docx.h"
#include "support/deep_docx.h"
#include "support/modal.h"
#include "support/screens.h"
#include "support/widget_picks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using namespace booklet;
using booklet::ui::ScrollableImageFrame;
using booklet::ui::ThumbnailPopupWindow;
using booklet::ui::CoverWindowContext;
using json = nlohmann::ordered_json;

// Runs the window's real widgets over a temporary program folder. A test sets `yes`, `open_file`
// or `color` before the click that needs them, and the responder answers the program's dialogs
// from these and records them in `calls`. What the window hands back through its callbacks lands
// in `submitted`, `applyoption` and `launched`, so a test compares plain values and starts no
// outside program.
class CoverWindowTest : public ::testing::Test {
protected:
    // The responder captures this fixture, so it is valid only until TearDown, which puts an empty
    // one in its place. A call is recorded before it is answered, so a test sees even a dialog
    // that was given no path or color.
    void SetUp() override {
        sorvik::ui::set_dialog_responder([this](const sorvik::ui::DialogCall& c) {
            calls.push_back(c);
            sorvik::ui::DialogAnswer a;
            a.choice = yes;
            // With `open_file` empty the answer carries no paths, like a file dialog closed
            // without a choice.
            if (c.kind == sorvik::ui::DialogKind::OpenFile && !open_file.isEmpty()) a.paths = {open_file};
            if (c.kind == sorvik::ui::DialogKind::Color) a.color = color;
            return a;
        });
    }
    // The window is closed while the responder is still installed, so a dialog raised on closing
    // would still be answered here. Clearing the responder comes last; left in place, it would
    // point to a destroyed fixture in the next test.
    void TearDown() override {
        if (window) window->close();
        QApplication::processEvents();
        sorvik::ui::set_dialog_responder({});
    }

    // Builds a new context for each opening, but all of them name the same files, so a second
    // open() in one test reads what the first window saved. The font list is fixed to three names,
    // which keeps the combo boxes independent of the machine's fonts.
    CoverWindowContext context() {
        CoverWindowContext c;
        c.ui_font = QStringLiteral("UI Font");
        c.covers_dir = f.covers();
        c.defaults_dir = f.defaults();
        c.default_cover = f.cover("default_bookcover01.docx");
        // A test that writes neither this file nor presets.json opens the window as on a first
        // opening; those that need an older state write the bytes before open().
        c.last_state_file = f.home() + "/last.json";
        c.presets_file = f.home() + "/presets.json";
        c.installed_fonts = {"UI Font", "Arial", "나눔고딕"};
        c.on_submit = [this](const json& s) { submitted.push_back(s); };
        c.applyoption_on = [this] { applyoption = "1"; };
        c.launch_detached = [this](const QString& program, const QStringList& args) {
            launched << program + " " + args.join(' ');
            return launch_ok;
        };
        return c;
    }
    // May be called again in one test once the previous window is gone; the pointer then moves to
    // the new one. The check is an EXPECT because ASSERT works only in functions that return void.
    ThumbnailPopupWindow* open() {
        QString error;
        window = ThumbnailPopupWindow::open(context(), nullptr, &error);
        EXPECT_TRUE(window) << error.toStdString();
        QApplication::processEvents();
        return window;
    }
    // Finds a button by the full path of its cover, not by its position, so it still holds after
    // an import or a delete has reordered the strip. Tests also use it to check that a cover is in
    // the strip at all.
    QPushButton* cover_button(const QString& name) { return window->strip->button_of(f.cover(name)); }
    // Gathers all highlighted covers instead of stopping at the first: two at once would give
    // "a.docx;b.docx;" and none gives "", so comparing with "b.docx;" also proves that nothing
    // else is highlighted.
    QString highlighted() {
        QString out;
        for (QPushButton* b : window->strip->buttons())
            if (window->strip->is_highlighted(b)) out += QFileInfo(window->strip->cover_of(b)).fileName() + ";";
        return out;
    }
    // Gives the dialogs of one kind as "title / text" in the order they came. `calls` grows over
    // the whole test, so a test clears it before a step whose dialogs it wants to see alone.
    QStringList texts_of(sorvik::ui::DialogKind kind) {
        QStringList out;
        for (const auto& c : calls)
            if (c.kind == kind) out << c.title + " / " + c.text;
        return out;
    }

    // Declared first, so it is built before the other members and destroyed after them; the paths
    // the window works with exist for as long as the fixture does.
    CoverFolders f;
    // Does not own the window: it turns null when the window is deleted, which is how the tests
    // tell a window that closed from one that stayed open.
    QPointer<ThumbnailPopupWindow> window;
    std::vector<sorvik::ui::DialogCall> calls;
    std::vector<json> submitted;
    // Stays "0" until the window calls applyoption_on, so a test can tell a submit from a cancel
    // without looking at files.
    QString applyoption = "0";
    QStringList launched;
    // The result launch_detached reports to the window; false plays a program that could not be
    // started.
    bool launch_ok = true;
    // The choice given to any dialog. It stays true in these tests, so a question asked before a
    // delete or a reset is agreed to.
    bool yes = true;
    QString open_file;
    QString color;
};

TEST_F(CoverWindowTest, FirstOpeningSelectsTheFirstCoverAndShowsTheDefaults) {
    open();
    EXPECT_EQ(window->windowTitle(), "Select a Document");
    EXPECT_EQ(window->size(), QSize(925, 680));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;") << "the first of the strip is the default cover";
    // This holds the full path, while highlighted() shows file names only; the two are checked
    // side by side because the stored selection and the visible frame can differ, as with a preset
    // that names a deleted cover.
    EXPECT_EQ(window->last_clicked_button, f.cover("default_bookcover01.docx"));
    for (int g = 0; g < 4; ++g) EXPECT_EQ(window->font_combos[g]->currentText(), "UI Font");
    QStringList sizes;
    for (auto* e : window->size_entries) sizes << e->text();
    // Index 0 to 3 stand for size_heading, size_num, size_text and size_exp in the saved state.
    // The defaults are shown without decimals, "12" and not "12.0"; sizes read back from a file
    // have them.
    EXPECT_EQ(sizes, (QStringList{"12", "10", "8", "7"}));
    EXPECT_EQ(window->line_text_entry->text(), "1.2");
    EXPECT_EQ(window->line_exp_entry->text(), "1.1");
    EXPECT_EQ(window->preset_shown(), "저장된 서식 없음");
    EXPECT_EQ(window->font_combos[0]->count(), 3) << "the installed fonts, Hangul first";
    EXPECT_EQ(window->font_combos[0]->itemText(0), "나눔고딕");
}

TEST_F(CoverWindowTest, SubmitHandsOverWritesTheLastStateAndReopensWithDecimals) {
    open();
    // Clicking the cover that is already selected must leave it selected, not switch it off.
    QTest::mouseClick(cover_button("default_bookcover01.docx"), Qt::LeftButton);
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
    window->school_grade_entry->setText("2026 서울고 2학년 1학기");
    // Must be set before the click on the color button, since the color dialog is answered during
    // that click. Button 1 belongs to the same group as size entry 1, so the choice arrives as
    // color_num.
    color = "#aa0000";
    QTest::mouseClick(window->color_buttons[1], Qt::LeftButton);
    QTest::mouseClick(window->submit_button, Qt::LeftButton);
    // The closed window is deleted only when pending events are handled; without this call the
    // pointer would still be set.
    QApplication::processEvents();
    EXPECT_FALSE(window) << "closed and deleted";
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0]["book_cover_path"], f.cover("default_bookcover01.docx").toStdString());
    EXPECT_EQ(submitted[0]["school_grade"], "2026 서울고 2학년 1학기");
    EXPECT_EQ(submitted[0]["color_num"], "#aa0000");
    EXPECT_EQ(applyoption, "1");
    const json last = json::parse(file_bytes(f.home() + "/last.json").toStdString());
    // Works on text because a JSON number 12 compares equal to 12.0. The parsed state is dumped
    // again without spaces, so the file's own indentation does not matter, and the first
    // "size_heading" key has to be the very one followed by 12.0 and a comma.
    EXPECT_EQ(last.dump().find("\"size_heading\":12.0,"), last.dump().find("\"size_heading\""));
    EXPECT_EQ(last["size_num"].dump(), "10.0");
    EXPECT_EQ(last["size_text"].dump(), "8.0");
    EXPECT_EQ(last["size_exp"].dump(), "7.0");
    // The cover's path under this key goes to on_submit only. The next opening finds its cover
    // through last_clicked_button instead.
    EXPECT_FALSE(last.contains("book_cover_path"));

    open();
    EXPECT_EQ(window->size_entries[0]->text(), "12.0");
    EXPECT_EQ(window->school_grade_entry->text(), "2026 서울고 2학년 1학기");
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
}

TEST_F(CoverWindowTest, CancelEscapeAndTitleBarSaveNothing) {
    // A state the window would not write itself: if any of the three ways out saved something,
    // these bytes would change.
    write_bytes(f.home() + "/last.json", R"({"week": "old"})");
    for (int way = 0; way < 3; ++way) {
        // Each pass opens a new window, the one before having been deleted at the end of its pass.
        open();
        window->week_entry->setText("changed");
        if (way == 0) QTest::mouseClick(window->cancel_button, Qt::LeftButton);
        if (way == 1) QTest::keyClick(window->week_entry, Qt::Key_Escape);
        if (way == 2) window->close();
        QApplication::processEvents();
        EXPECT_FALSE(window) << way;
    }
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(applyoption, "0");
    EXPECT_EQ(file_bytes(f.home() + "/last.json"), R"({"week": "old"})");
    EXPECT_FALSE(QFileInfo::exists(f.home() + "/presets.json"));
}

TEST_F(CoverWindowTest, ControlReturnSubmits) {
    open();
    // The key goes to a text entry, not to the window, so the shortcut has to work while the user
    // is typing in a field.
    QTest::keyClick(window->week_entry, Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_FALSE(window);
}

TEST_F(CoverWindowTest, NoButtonClickedHighlightsNothingAndSubmitsNoCover) {
    // "No button clicked" is a stored choice of no cover and differs from a missing key, which
    // selects the default cover. The flag beside it shows that the other settings of the same file
    // are still taken over.
    write_bytes(f.home() + "/last.json", R"({"last_clicked_button": "No button clicked", "tagremoval_flag": false})");
    open();
    EXPECT_EQ(highlighted(), "");
    EXPECT_FALSE(window->tagremoval_check->isChecked());
    QTest::mouseClick(window->submit_button, Qt::LeftButton);
    ASSERT_EQ(submitted.size(), 1u);
    // No cover is handed over as a JSON null, not as an empty string and not as a missing key.
    EXPECT_TRUE(submitted[0]["book_cover_path"].is_null());
}

TEST_F(CoverWindowTest, ALastStateWithADeletedCoverSelectsTheDefaultCover) {
    write_bytes(f.home() + "/last.json",
                QStringLiteral(R"({"last_clicked_button": "%1"})").arg(f.cover("deleted.docx")).toUtf8());
    open();
    // A last state falls back to the default cover when its file is gone. A chosen preset does
    // not: it keeps the path and highlights nothing, as the presets test shows.
    EXPECT_EQ(window->last_clicked_button, f.cover("default_bookcover01.docx"));
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
}

TEST_F(CoverWindowTest, ASizeThatIsNoNumberOrOutOfRangeStopsSubmitAndPresetSave) {
    open();
    // Sizes from 2 to 400 points, spacings from 0.5 to 5 times single.
    const std::vector<std::pair<QLineEdit*, QString>> refused = {
        {window->size_entries[2], "abc"},  {window->size_entries[0], "1e300"}, {window->size_entries[2], "-8"},
        {window->size_entries[1], "0"},    {window->size_entries[3], "401"},   {window->size_entries[3], "1.9"},
        {window->line_text_entry, "0"},    {window->line_text_entry, "-3.8e16"}, {window->line_exp_entry, "5.5"},
        {window->line_exp_entry, "nan"},
    };
    // The values fail in different ways: "abc" is no number, "1e300" is one but far too large,
    // "1.9" and "401" lie just outside 2 to 400, and "nan" compares false with both bounds, so a
    // test for "below or above" alone would let it through.
    for (const auto& [entry, value] : refused) {
        SCOPED_TRACE(value.toStdString());
        const QString kept = entry->text();
        // Typed keys are inserted at the cursor, so the old text has to go first; otherwise "0"
        // after "10" would make "100", a valid size.
        entry->clear();
        QTest::keyClicks(entry, value);
        // With a name given, a missing presets file can only come from the refused number, not
        // from the check for an empty name.
        window->preset_name_entry->setText("mine");
        QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
        QTest::mouseClick(window->submit_button, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(window) << "stays open";
        EXPECT_TRUE(submitted.empty());
        EXPECT_FALSE(QFileInfo::exists(f.home() + "/presets.json"));
        EXPECT_FALSE(QFileInfo::exists(f.home() + "/last.json"));
        // Put back before the next pass, so only one entry is wrong at a time and each refusal is
        // due to the value under test.
        entry->setText(kept);
    }
    window->size_entries[0]->setText("400");
    window->size_entries[2]->setText("2");
    window->line_text_entry->setText("0.5");
    window->line_exp_entry->setText("5");
    QTest::mouseClick(window->submit_button, Qt::LeftButton);
    ASSERT_EQ(submitted.size(), 1u) << "the ends of the ranges are taken";
    // The limits themselves belong to the ranges: 400 and 2 as sizes, 0.5 and 5 as spacings all
    // pass in one submit.
    EXPECT_EQ(submitted[0]["size_heading"], 400.0);
    EXPECT_EQ(submitted[0]["line_text"], 0.5);
}

// A size or spacing that "선택" cannot take is marked as it is typed (a red frame on a pale
// field, the dark text still readable), and "선택" and "저장" name the entry and its range
// instead of doing nothing without a word; mended, the mark goes.
TEST_F(CoverWindowTest, AnEntryOutOfRangeIsMarkedAndNamedWithItsRange) {
    open();
    const QString sizes = QStringLiteral("2에서 400 사이의 숫자를 입력하세요.");
    const QString spacings = QStringLiteral("0.5에서 5 사이의 숫자를 입력하세요.");
    struct Case {
        QLineEdit* entry;
        const char* typed;
        QString text;
    };
    // The expected text is the entry's label followed by its range, and the same string serves for
    // the tool tip and for the error box, so the two cannot drift apart unnoticed.
    const Case cases[] = {
        {window->size_entries[0], "500", "'유형 제목' 폰트 크기: " + sizes},
        {window->size_entries[1], "abc", "'지문 번호' 폰트 크기: " + sizes},
        {window->size_entries[2], "1", "'지문' 폰트 크기: " + sizes},
        {window->size_entries[3], "-7", "'해설지' 폰트 크기: " + sizes},
        {window->line_text_entry, "9", "'지문' 줄간격: " + spacings},
        {window->line_exp_entry, "0.1", "'해설지' 줄간격: " + spacings},
    };
    // The mark is a dynamic property of the entry. One that was never set reads as an invalid
    // variant, which converts to false, so untouched entries count as unmarked.
    auto marked = [](QLineEdit* e) { return e->property("outOfRange").toBool(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString kept = c.entry->text();
        // Selecting first lets the typed keys replace the old text. Typing, unlike setText(), also
        // goes through the states in between, as it does for a user.
        c.entry->selectAll();
        QTest::keyClicks(c.entry, c.typed);
        EXPECT_TRUE(marked(c.entry));
        EXPECT_EQ(c.entry->toolTip(), c.text);
        for (const Case& other : cases) {
            if (other.entry != c.entry) {
                EXPECT_FALSE(marked(other.entry));
            }
        }

        // Dark text on a pale field inside a red frame.
        const QImage look = c.entry->grab().toImage();
        // Column 0 at half height lies in the left border, clear of the rounded or joined corners,
        // so this pixel is the frame's color.
        const QRgb frame = look.pixel(0, look.height() / 2);
        EXPECT_GT(qRed(frame), 150);
        EXPECT_LT(qGreen(frame), 90);
        // Row 3 at half width is below the top border and above the letters, so this pixel is the
        // empty field.
        const QRgb field = look.pixel(look.width() / 2, 3);
        EXPECT_GT(luma(field), 200);
        // The area is shrunk by 4 pixels on each side to keep the red frame out; what contrast is
        // left against the field comes from the text.
        EXPECT_GT(max_contrast(look, look.rect().adjusted(4, 4, -4, -4), luma(field)), 120) << "the typed text shows";

        calls.clear();
        QTest::mouseClick(window->submit_button, Qt::LeftButton);
        EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error), QStringList{"오류 / " + c.text});
        EXPECT_TRUE(submitted.empty());
        // The preset save that follows has to move on from here: the failed submit leaves the
        // focus in the bad entry so the user can type at once.
        EXPECT_EQ(window->focusWidget(), c.entry) << "the entry to mend takes the focus";
        window->preset_name_entry->setText("mine");
        calls.clear();
        QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
        EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error), QStringList{"오류 / " + c.text});
        EXPECT_FALSE(QFileInfo::exists(f.home() + "/presets.json"));

        c.entry->selectAll();
        // The old value is typed back with keys to show that the mark and the tool tip go while
        // typing, without another submit.
        QTest::keyClicks(c.entry, kept);
        EXPECT_FALSE(marked(c.entry));
        EXPECT_EQ(c.entry->toolTip(), QString());
    }

    // Two at once: both marked, both named in the window's order.
    window->line_exp_entry->setText("7");
    // Set after the spacing entry on purpose: the message must still name the heading size first,
    // so its order comes from the window's layout and not from the order of the edits.
    window->size_entries[0]->setText("0");
    calls.clear();
    QTest::mouseClick(window->submit_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error),
              QStringList{"오류 / '유형 제목' 폰트 크기: " + sizes + "\n'해설지' 줄간격: " + spacings});
    EXPECT_TRUE(marked(window->size_entries[0]) && marked(window->line_exp_entry));
    window->line_exp_entry->setText("1.1");
    window->size_entries[0]->setText("12");
    calls.clear();
    QTest::mouseClick(window->submit_button, Qt::LeftButton);
    EXPECT_TRUE(texts_of(sorvik::ui::DialogKind::Error).isEmpty());
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(CoverWindowTest, PresetsSaveReplaceChooseAndDelete) {
    open();
    QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error), QStringList{"오류 / Please enter a name for the preset."});
    calls.clear();

    // The spaces around the name are cut off before it is stored and shown, so "  수업용 " and the
    // later "수업용" are the same preset and the second save replaces the first.
    window->preset_name_entry->setText("  수업용 ");
    window->size_entries[0]->setText("20");
    QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Info), QStringList{"알림 / Preset '수업용' has been saved."});
    EXPECT_EQ(window->preset_name_entry->text(), "");
    EXPECT_EQ(window->preset_shown(), "수업용");
    // The same name again replaces it silently.
    window->size_entries[0]->setText("22");
    window->preset_name_entry->setText("수업용");
    QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
    json presets = json::parse(file_bytes(f.home() + "/presets.json").toStdString());
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets["수업용"]["size_heading"], 22.0);

    // A deleted cover named by a preset is still selected.
    presets["수업용"]["last_clicked_button"] = f.cover("gone.docx").toStdString();
    // Writes the file behind the window's back; the window learns of it only through
    // update_presets_combobox(), which also sets the box back to its prompt.
    write_bytes(f.home() + "/presets.json", QByteArray::fromStdString(presets.dump(4)));
    // Any value other than 22 will do: it shows that the 22.0 below comes from the chosen preset.
    window->size_entries[0]->setText("9");
    window->update_presets_combobox();
    EXPECT_EQ(window->preset_shown(), "불러올 설정 선택");
    choose_with_keys(window->preset_combo, "수업용");
    EXPECT_EQ(window->size_entries[0]->text(), "22.0");
    EXPECT_EQ(window->last_clicked_button, f.cover("gone.docx"));
    EXPECT_EQ(highlighted(), "");

    calls.clear();
    window->update_presets_combobox();
    // The box shows its prompt here, not a preset, so the delete looks for that text and answers
    // "Preset not found."; with no preset stored at all the message is "No preset selected to
    // delete."
    QTest::mouseClick(window->delete_preset_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error), QStringList{"오류 / Preset not found."});
    choose_with_keys(window->preset_combo, "수업용");
    QTest::mouseClick(window->delete_preset_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Info), QStringList{"알림 / Preset '수업용' has been deleted."});
    EXPECT_EQ(window->preset_shown(), "저장된 서식 없음");
    calls.clear();
    QTest::mouseClick(window->delete_preset_button, Qt::LeftButton);
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error), QStringList{"오류 / No preset selected to delete."});
}

TEST_F(CoverWindowTest, FilesThatAreNotJsonAreReportedAndCountAsEmpty) {
    write_bytes(f.home() + "/last.json", "{not json");
    write_bytes(f.home() + "/presets.json", "[1, 2");
    open();
    // Exactly one error although both files are broken: a last state that cannot be parsed counts
    // as empty without a word, while the presets file is reported.
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error),
              QStringList{"Error / Failed to decode presets file. Please check the file format."});
    EXPECT_EQ(window->preset_shown(), "저장된 서식 없음");
    calls.clear();
    window->preset_name_entry->setText("new");
    QTest::mouseClick(window->save_preset_button, Qt::LeftButton);
    // Saving reads the broken file again, hence a second report, then starts from an empty set and
    // writes a file that parses.
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error).size(), 1);
    EXPECT_TRUE(json::parse(file_bytes(f.home() + "/presets.json").toStdString()).contains("new"));
}

TEST_F(CoverWindowTest, DefaultsComeBackWithTheUiFontAndTheFirstCover) {
    // two_column is the number 1 here and not true; the check box has to come up checked for it
    // all the same.
    write_bytes(f.home() + "/last.json",
                QStringLiteral(R"({"selected_font_for_text": "Arial", "size_text": 11.0, "two_column": 1,
                                  "last_clicked_button": "%1"})")
                    .arg(f.cover("default_bookcover01.docx"))
                    .toUtf8());
    open();
    EXPECT_EQ(window->font_combos[2]->currentText(), "Arial");
    EXPECT_TRUE(window->two_column_check->isChecked());
    QTest::mouseClick(window->default_button, Qt::LeftButton);
    EXPECT_EQ(window->font_combos[2]->currentText(), "UI Font");
    // "8" without decimals: the reset puts back the built-in defaults and does not read the last
    // state again, which would give "11.0".
    EXPECT_EQ(window->size_entries[2]->text(), "8");
    EXPECT_FALSE(window->two_column_check->isChecked());
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
}

TEST_F(CoverWindowTest, DefaultsSelectTheDefaultCoverOrWhenDeletedTheNextOne) {
    write_bytes(f.home() + "/last.json",
                QStringLiteral(R"({"last_clicked_button": "%1"})").arg(f.cover("no cover.docx")).toUtf8());
    open();
    EXPECT_EQ(highlighted(), "no cover.docx;");
    QTest::mouseClick(window->default_button, Qt::LeftButton);
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
    EXPECT_EQ(window->last_clicked_button, f.cover("default_bookcover01.docx"));

    // Deletes the cover together with its thumbnail, by a direct call. With the default cover
    // gone, the reset below has to fall back to the first cover left in the strip.
    window->delete_book_cover(f.cover("default_bookcover01.docx"), f.cover("default_bookcover01.png"));
    QApplication::processEvents();
    QTest::mouseClick(window->default_button, Qt::LeftButton);
    EXPECT_EQ(highlighted(), "no cover.docx;") << "the first cover of the strip, as ever";
}

// A teacher's cover whose name sorts before the default cover's is the strip's first: a reset
// to defaults and an opening without a last state still select the default cover, and "선택"
// hands that one over. (An import left by "취소" writes no last state: the next opening is one
// without it.)
TEST_F(CoverWindowTest, DefaultsAndAFirstOpeningSelectTheDefaultCoverBeforeATeachersFirstCover) {
    // Each name sorts ahead of default_bookcover01.docx for its own reason: a letter before "d", a
    // digit, and "Default Cover", where the space (0x20) comes before the underscore (0x5F) even
    // when case is ignored.
    for (const char* name : {"a3cover.docx", "0 표지.docx", "Default Cover.docx"}) {
        SCOPED_TRACE(name);
        f.add_cover(name);
        // The submit of the previous pass wrote a last state; without removing it this would not
        // be a first opening.
        QFile::remove(f.home() + "/last.json");
        open();
        ASSERT_EQ(window->strip->cover_of(window->strip->buttons().front()), f.cover(name)) << "it sorts first";
        EXPECT_EQ(highlighted(), "default_bookcover01.docx;") << "first opening";
        EXPECT_EQ(window->last_clicked_button, f.cover("default_bookcover01.docx"));

        // Moves the selection off the default cover, so the reset has something to bring back.
        QTest::mouseClick(cover_button("no cover.docx"), Qt::LeftButton);
        window->size_entries[0]->setText("20");
        QTest::mouseClick(window->default_button, Qt::LeftButton);
        EXPECT_EQ(highlighted(), "default_bookcover01.docx;") << "서식 초기화";
        submitted.clear();
        QTest::mouseClick(window->submit_button, Qt::LeftButton);
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0]["book_cover_path"], f.cover("default_bookcover01.docx").toStdString());
        QApplication::processEvents();
        // Only after the window has closed, so the next pass has just its own added cover at the
        // front of the strip.
        QFile::remove(f.cover(name));
    }

    // "표지 추가" left by "취소": the next opening has no last state and selects the default cover.
    QFile::remove(f.home() + "/last.json");
    open();
    QDir().mkpath(f.root() + "/in");
    open_file = f.root() + "/in/a1 imported.docx";
    // A copy of a shipped cover under a name that sorts first: a valid document, so the import
    // succeeds and only its place in the strip matters.
    ASSERT_TRUE(QFile::copy(kShippedCovers + "/no cover.docx", open_file));
    QTest::mouseClick(window->import_button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(cover_button("a1 imported.docx"));
    QTest::mouseClick(window->cancel_button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(QFileInfo::exists(f.home() + "/last.json"));
    open();
    EXPECT_EQ(window->strip->cover_of(window->strip->buttons().front()), f.cover("a1 imported.docx"));
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
}

TEST_F(CoverWindowTest, ALastStateNamingTheOldNoCoverSpellingSelectsItsFile) {
    write_bytes(f.home() + "/last.json",
                QStringLiteral(R"({"last_clicked_button": "%1"})").arg(f.cover("No Cover.docx")).toUtf8());
    open();
    // The old spelling must be matched to the existing file; if it were treated as a deleted
    // cover, the default cover would be highlighted instead.
    EXPECT_EQ(highlighted(), "no cover.docx;");
    EXPECT_EQ(window->last_clicked_button, f.cover("no cover.docx"));
}

TEST_F(CoverWindowTest, DeletingTheSelectedCoverSelectsTheFirstAnotherKeepsTheSelection) {
    f.add_cover("a.docx");
    f.add_cover("b.docx");
    open();
    QTest::mouseClick(cover_button("b.docx"), Qt::LeftButton);
    // The context menu of another cover.
    QTest::mouseClick(cover_button("a.docx"), Qt::RightButton);
    // A right click only opens the menu. The selection stays on b.docx, which the checks after the
    // delete rely on.
    ASSERT_TRUE(window->strip->menu);
    ASSERT_EQ(window->strip->menu->actions().size(), 1);
    EXPECT_EQ(window->strip->menu->actions()[0]->text(), "Delete Cover");
    window->strip->menu->actions()[0]->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(f.cover("a.docx")));
    EXPECT_EQ(highlighted(), "b.docx;");
    EXPECT_EQ(window->last_clicked_button, f.cover("b.docx"));

    // Manage mode: the "X" of the selected cover.
    QTest::mouseClick(window->manage_button, Qt::LeftButton);
    EXPECT_EQ(window->manage_button->text(), "관리 완료");
    // The "X" belongs to manage mode: outside it delete_button_of() gives null, as the last check
    // of this test shows.
    QPushButton* x = window->strip->delete_button_of(cover_button("b.docx"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->size(), QSize(25, 25));
    QTest::mouseClick(x, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(f.cover("b.docx")));
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
    // The delete rebuilt the strip, so this is a new button; the mode has to be carried over to
    // it.
    EXPECT_TRUE(window->strip->delete_button_of(cover_button("no cover.docx"))) << "the new strip keeps manage mode";
    QTest::mouseClick(window->manage_button, Qt::LeftButton);
    EXPECT_EQ(window->manage_button->text(), "관리 모드");
    EXPECT_FALSE(window->strip->delete_button_of(cover_button("no cover.docx")));
}

TEST_F(CoverWindowTest, AnImportKeepsTheSelectedCoverHighlighted) {
    open();
    QTest::mouseClick(cover_button("default_bookcover01.docx"), Qt::LeftButton);
    QDir().mkpath(f.root() + "/in");
    open_file = f.root() + "/in/0 first.docx";
    QFile::copy(kShippedCovers + "/no cover.docx", open_file);
    QTest::mouseClick(window->import_button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Info), QStringList{"Success / Book cover '0 first.docx' has been added."});
    ASSERT_TRUE(cover_button("0 first.docx"));
    // The new cover moves the others one place along, so the highlight has to follow the cover's
    // path and not its position.
    EXPECT_EQ(window->strip->buttons().front(), cover_button("0 first.docx"));
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;");
}

// "표지 추가" with a .docx of a few kilobytes whose XML nests 100,000 levels deep: refused with
// the reason in words, the library unchanged, the window still there.
TEST_F(CoverWindowTest, AnImportOfACoverNestedTooDeeplyIsRefusedInWords) {
    using sorvik::test::DeepKind;
    open();
    QDir().mkpath(f.root() + "/in");
    // The folder's file list before the attempts; comparing it at the end shows that a refused
    // import leaves neither a document nor a thumbnail behind.
    const QStringList before = QDir(f.covers()).entryList(QDir::Files);
    for (DeepKind kind : {DeepKind::Hyperlinks, DeepKind::ContentControls, DeepKind::Tables}) {
        SCOPED_TRACE(sorvik::test::deep_kind_name(kind));
        open_file = f.root() + "/in/" + QString::fromUtf8(sorvik::test::deep_kind_name(kind)) + ".docx";
        ASSERT_TRUE(sorvik::test::write_deep_docx(kShippedCovers + "/default_bookcover01.docx", open_file, kind, 100000));
        calls.clear();
        QTest::mouseClick(window->import_button, Qt::LeftButton);
        QApplication::processEvents();
        const QString name = QFileInfo(open_file).fileName();
        // Both %1 are filled by the one arg() call, which replaces each occurrence of the marker;
        // the file name appears in the outer message and in the reason inside the parentheses.
        EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Error),
                  QStringList{QStringLiteral("Error / Failed to import book cover: '%1' cannot serve as a book cover "
                                             "(표지 파일 '%1'을(를) 열 수 없습니다: 문서 안의 요소가 256단계보다 깊이 "
                                             "겹쳐 있습니다. 손상되었거나 잘못 만들어진 파일입니다.)")
                                  .arg(name)});
        ASSERT_TRUE(window);
    }
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::Files), before);
}

// "표지 추가" with a cover whose header is cut off in the middle (no XML any more): refused in the
// words of a cover that cannot be read, with the layer's reason after them, and nothing copied.
TEST_F(CoverWindowTest, AnImportOfACoverWhoseHeaderIsNoXmlIsRefusedInWords) {
    open();
    QDir().mkpath(f.root() + "/in");
    const QStringList before = QDir(f.covers()).entryList(QDir::Files);
    const QString whole = f.root() + "/in/whole.docx";
    ASSERT_TRUE(sorvik::test::write_cover_with_header(whole));
    open_file = f.root() + "/in/봄 표지.docx";
    // The cut copy is made from a cover that was written whole, so the header is the only
    // difference between them.
    ASSERT_TRUE(sorvik::test::write_docx_with_cut_part(whole, open_file, QStringLiteral("word/header1.xml")));
    QTest::mouseClick(window->import_button, Qt::LeftButton);
    QApplication::processEvents();
    const QStringList errors = texts_of(sorvik::ui::DialogKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Only the start and the end of the message are fixed. What stands between them is the XML
    // parser's own account of the error, which may be worded differently; the closing "))" shows
    // that both parentheses are still completed around it.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error / Failed to import book cover: '봄 표지.docx' cannot serve as a book cover "
                                                    "(표지 파일 '봄 표지.docx'을(를) 열 수 없습니다. 파일을 읽을 권한이 없거나, "
                                                    "손상되었거나, Word 문서(.docx)가 아닙니다. '편집 옵션'에서 다른 표지를 고르거나, "
                                                    "표지를 Word에서 다시 저장한 뒤 다시 추가해 주세요.\n(word/header1.xml is not "
                                                    "well-formed XML: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("))"))) << errors[0].toStdString();
    ASSERT_TRUE(window);
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::Files), before);
}

TEST_F(CoverWindowTest, FolderButtonOpensTheLibraryAndAFailureIsShown) {
    open();
    QTest::mouseClick(window->open_folder_button, Qt::LeftButton);
    // The command is only recorded, with program and arguments joined by spaces, so no file
    // manager opens during the test.
    EXPECT_EQ(launched, QStringList{"xdg-open " + f.covers()});
    launch_ok = false;
    QTest::mouseClick(window->open_folder_button, Qt::LeftButton);
    const QStringList errors = texts_of(sorvik::ui::DialogKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("오류 / 폴더를 열 수 없습니다:\n")) << errors[0].toStdString();
}

TEST_F(CoverWindowTest, ResetRestoresTheShippedCoversInTheStrip) {
    f.add_cover("mine.docx");
    open();
    QTest::mouseClick(cover_button("mine.docx"), Qt::LeftButton);
    QTest::mouseClick(window->reset_button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(texts_of(sorvik::ui::DialogKind::Info), QStringList{"완료 / 표지가 초기값으로 복원되었습니다."});
    // The two shipped covers: the teacher's own cover is removed by the reset, not kept beside
    // them.
    EXPECT_EQ(window->strip->buttons().size(), 2u);
    EXPECT_EQ(highlighted(), "default_bookcover01.docx;") << "the selected cover is gone: the first one";
}

TEST_F(CoverWindowTest, AMissingCoversFolderOpensNoWindow) {
    QDir(f.covers()).removeRecursively();
    QString error;
    // The reason comes back through the string and no window is made, so `window` stays null and
    // TearDown has nothing to close.
    EXPECT_FALSE(ThumbnailPopupWindow::open(context(), nullptr, &error));
    EXPECT_EQ(error, "Bookcovers folder not found: " + f.covers());
}

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR)

TEST_F(CoverWindowTest, Screens) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    for (const char* name : {"a.docx", "b.docx", "c.docx", "d.docx", "e.docx"}) f.add_cover(name);
    QString error;
    auto c = context();
    // The placeholder names of context() are enough for comparing texts, but a picture for a
    // person needs a font that draws Hangul and the machine's real list.
    c.ui_font = QStringLiteral("NanumGothic");
    c.installed_fonts = QFontDatabase::families();
    window = ThumbnailPopupWindow::open(c, nullptr, &error);
    ASSERT_TRUE(window);
    ASSERT_TRUE(settle_windows());
    window->grab().save(dir + "/cover_window.png");
    QTest::mouseClick(window->manage_button, Qt::LeftButton);
    ASSERT_TRUE(settle_windows());
    window->grab().save(dir + "/cover_window_manage.png");
    QTest::mouseClick(window->manage_button, Qt::LeftButton);

    // Entries out of range, marked.
    window->size_entries[0]->selectAll();
    QTest::keyClicks(window->size_entries[0], "500");
    window->line_text_entry->selectAll();
    QTest::keyClicks(window->line_text_entry, "9");
    ASSERT_TRUE(settle_windows());
    window->grab().save(dir + "/cover_window_out_of_range.png");

    // "표지 추가" of a cover whose header is no XML: the program's own box, saved once it is up.
    QDir().mkpath(f.root() + "/in");
    ASSERT_TRUE(sorvik::test::write_cover_with_header(f.root() + "/in/whole.docx"));
    open_file = f.root() + "/in/봄 표지.docx";
    ASSERT_TRUE(sorvik::test::write_docx_with_cut_part(f.root() + "/in/whole.docx", open_file,
                                                       QStringLiteral("word/header1.xml")));
    // Replaces the responder of SetUp for the rest of the test: the file dialog is still answered
    // without showing, but an error is put up as a real box so it can be photographed.
    sorvik::ui::set_dialog_responder([this](const sorvik::ui::DialogCall& c) {
        calls.push_back(c);
        sorvik::ui::DialogAnswer a;
        if (c.kind == sorvik::ui::DialogKind::OpenFile) a.paths = {open_file};
        a.show_real = c.kind == sorvik::ui::DialogKind::Error;
        return a;
    });
    bool shot = false;
    // Has to be registered before the click on import: the modal box holds up that click until it
    // is closed, so the picture and the press on OK must happen from inside.
    sorvik::test::on_next_modal<QMessageBox>([&](QMessageBox* box) {
        QCoreApplication::processEvents();
        shot = box->grab().save(dir + "/cover_import_refused_header_no_xml.png");
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(window->import_button, Qt::LeftButton);
    // Stays false if no message box came up or the picture could not be saved.
    EXPECT_TRUE(shot);
}

}  // namespace
}  // namespace sorvik::test
