// libFuzzer target: the stored state of the export selection window and of the Make Questions
// dialog. The first byte of an input chooses the file, the rest is its content; the file is read
// as the window reads it at opening, and what the window then saves must read back the same.
// Any crash, sanitizer report, hang or broken round trip is a finding.
#include "app/main_frame_logic.h"
#include "export/extract_selection.h"
#include "fuzz_support.h"
#include "generation/make_questions_state.h"
#include "shared/app_paths.h"

#include <QStringList>

using namespace sorvik;
using booklet::ExtractFiles;
using booklet::ExtractSelection;
using generation::MakeQuestionsState;
using generation::PassageNumFile;
using ojson = nlohmann::ordered_json;

namespace {

const QStringList kSheets = {QStringLiteral("대기열"), QStringLiteral("요지_Normal"), QStringLiteral("요지_Hard"),
                             QStringLiteral("빈칸추론_Normal"), QStringLiteral("어휘1단계_Normal")};

// The export selection window's opening and its preset buttons over what the files hold.
void open_export_selection(const ExtractFiles& files) {
    ojson box_presets = booklet::EXPORT_QUESTIONS_load_presets_from_file(files.box_presets);
    ExtractSelection s(files, kSheets, &box_presets);
    s.open();
    s.redraw();
    for (const QString& name : s.box_preset_names()) s.load_preset(name);
    for (const QString& name : s.row_order_preset_names()) s.load_row_order_preset(name);
    s.save_row_order_preset(QStringLiteral("퍼즈"));
    s.store_on_close(QStringLiteral("1\n2"));
}

template <class Load, class Save>
void round_trip(const QString& path, Load load, Save save) {
    const auto first = load(path);
    if (!save(path, first, nullptr)) return;
    if (load(path) != first) fuzz::finding();
}

void export_file(unsigned which) {
    const ExtractFiles f = ExtractFiles::in_app_data();
    switch (which) {
    case 0:
        round_trip(f.row_order_presets, booklet::load_row_order_presets_from_file, booklet::save_row_order_presets_to_file);
        break;
    case 1:
        round_trip(f.rows_order, booklet::load_last_rows_order, booklet::save_last_rows_order);
        break;
    case 2:
        round_trip(f.last_checkbox_state, booklet::EXPORT_QUESTIONS_load_last_state,
                   booklet::EXPORT_QUESTIONS_save_last_checkbox_state);
        break;
    case 3:
        round_trip(f.box_presets, booklet::EXPORT_QUESTIONS_load_presets_from_file,
                   booklet::EXPORT_QUESTIONS_save_presets_to_file);
        break;
    case 4:
        booklet::load_extract_window_remember_state(f.remember);
        if (booklet::save_extract_window_remember_state(f.remember, true) &&
            !booklet::load_extract_window_remember_state(f.remember))
            fuzz::finding();
        break;
    case 5: {
        const QString v = booklet::load_applyoption_state(f.applyoption);
        if (v != QStringLiteral("0") && v != QStringLiteral("1")) fuzz::finding();
        break;
    }
    }
    open_export_selection(f);
}

// The dialog's opening from its two state files, then its close, which must read back the same.
void make_questions_state() {
    const QString ticks = generation::last_checkbox_state_file();
    const QString mock = generation::mock_last_state_file();
    MakeQuestionsState s;
    s.reset(generation::load_last_state(ticks), generation::load_last_state실모(mock));
    generation::get_last_tts_folder(ticks);
    if (!generation::save_ticks_mock_and_flags(s)) return;
    MakeQuestionsState again;
    again.reset(generation::load_last_state(ticks), generation::load_last_state실모(mock));
    if (again.ticks_json() != s.ticks_json() || again.mock_state_json() != s.mock_state_json()) fuzz::finding();
}

// The presets as the main window reads them at start, applied and saved by the dialog.
void make_questions_presets(const QString& path) {
    ojson presets = app::read_json_object_file(path);
    MakeQuestionsState s;
    s.reset(ojson::object(), ojson::object());
    for (const QString& name : generation::preset_names(presets)) {
        s.apply_preset(presets, name);
        s.apply_preset실모(presets, name);
    }
    s.save_preset(presets, QStringLiteral("퍼즈"));
    s.save_preset실모(presets, QStringLiteral("퍼즈 실모"));
    MakeQuestionsState::delete_preset(presets, QStringLiteral("퍼즈"));
    generation::write_json_file(path, presets, 4);
}

void passage_numbers() {
    PassageNumFile f(generation::passagenum_file());
    for (const QString& key : {PassageNumFile::KEY_문제, PassageNumFile::KEY_자료, PassageNumFile::KEY_실모}) f.load_flag(key);
    for (const QString& key : {PassageNumFile::TEXT_문제, PassageNumFile::TEXT_자료, PassageNumFile::TEXT_실모})
        f.load_text(key);
    if (!f.save_text(PassageNumFile::TEXT_문제, QStringLiteral(" 1~3 "))) return;
    PassageNumFile again(generation::passagenum_file());
    if (again.load_text(PassageNumFile::TEXT_문제) != QStringLiteral("1~3")) fuzz::finding();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_scratch_home();
    return ensure_app_data_dirs() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ExtractFiles f = ExtractFiles::in_app_data();
    const QString files[] = {f.row_order_presets,
                             f.rows_order,
                             f.last_checkbox_state,
                             f.box_presets,
                             f.remember,
                             f.applyoption,
                             generation::last_checkbox_state_file(),
                             generation::mock_last_state_file(),
                             generation::passagenum_file(),
                             generation::presets_file(),
                             generation::mock_preset_file()};
    const unsigned count = sizeof(files) / sizeof(files[0]);
    const fuzz::Choice c = fuzz::choose(data, size, count);
    if (c.reader >= count) return 0;
    fuzz::clear_folder(app_data_dir());
    if (!fuzz::put_file(files[c.reader], c.data, c.size)) return 0;
    if (c.reader <= 5)
        export_file(c.reader);
    else if (c.reader <= 7)
        make_questions_state();
    else if (c.reader == 8)
        passage_numbers();
    else
        make_questions_presets(files[c.reader]);
    return 0;
}
