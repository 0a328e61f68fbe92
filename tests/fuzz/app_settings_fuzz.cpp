// libFuzzer target: the program's small settings and records in the app-data folder (sizes,
// notices, options, option and preset files, recent files, the remembered login, the settings
// file). The first byte of an input chooses the file, the rest is its content; it is read as the
// program reads it, and what is then saved must read back. Any crash, sanitizer report, hang, a
// value outside its range or a broken round trip is a finding.
#include "app/credentials.h"
#include "app/main_frame_logic.h"
#include "app/notices.h"
#include "editor/editor_rules.h"
#include "export/export_settings.h"
#include "fuzz_support.h"
#include "generation/custom_prompt.h"
#include "generation/server_client.h"
#include "options/preset_file.h"
#include "options/question_options.h"
#include "options/same_form_sample.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/settings.h"
#include "workbook/app_files.h"

using namespace sorvik;
using ojson = nlohmann::ordered_json;

namespace {

// The preset windows' boxes: nothing shown, every question answered yes.
class QuietUi : public options::ComposerUi {
public:
    void show(const options::ComposerMessage&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return true; }
};

// Serves both size files. The folder is emptied before each input, so one of the two loaders reads
// the input and the other finds no file; both results must still lie in range.
void sizes() {
    const int font = editor::load_font_size();
    if (font < 1 || font > editor::MAX_EDITOR_FONT_SIZE) fuzz::finding();
    const QSize window = editor::load_window_size();
    for (int side : {window.width(), window.height()})
        if (side < 1 || side > editor::MAX_STORED_WINDOW_SIDE) fuzz::finding();
}

void notices() {
    const QString text = QStringLiteral("공지 https://example.org");
    app::load_notice_data();
    // The result is dropped because either answer is fine for arbitrary content; only the answer
    // after a successful save is fixed.
    app::notice_due(text);
    // A failed save proves nothing, so the check runs only when the save reports success. The same
    // text must then no longer be due.
    if (app::save_notice_preferences(text, true) && app::notice_due(text)) fuzz::finding();
    app::usage_guide_dismissed();
    app::newfile_notice_dismissed();
    if (app::save_notice_preferences_mainframe(true) && !app::usage_guide_dismissed()) fuzz::finding();
}

void app_options() {
    app::load_last_option(OPTIONS_FILE(), QStringLiteral("last_voice"), QStringLiteral("alloy"));
    app::read_two_column_option(OPTIONS_FILE());
    generation::load_app_option(QStringLiteral("last_ai"), generation::DEFAULT_AI);
    // The fallback passed to the read is DEFAULT_VOICE, so an entry lost in the save shows up as
    // long as that default is not "nova".
    if (generation::save_app_option(QStringLiteral("last_voice"), QStringLiteral("nova")) &&
        generation::load_app_option(QStringLiteral("last_voice"), generation::DEFAULT_VOICE) != QStringLiteral("nova"))
        fuzz::finding();
}

void question_options(const QString& path) {
    for (const QString& type : options::option_dialog_types()) {
        const options::OptionDialogKind* kind = options::option_dialog_kind(type);
        // Types without a dialog kind or with an empty prefix have no stored values to look up
        // under a prefix.
        if (!kind || kind->prefix.isEmpty()) continue;
        const auto v = options::load_option_values(path, kind->prefix, kind->defaults.value_or(options::RangeTexts{}));
        if (v.mode != 1 && v.mode != 2) fuzz::finding();
    }
    // One record serves all five types, so each load runs over what the previous type left in it.
    // The dump replaces invalid UTF-8 instead of throwing, so bad bytes in a text are no finding
    // here.
    generation::OptionRecord record;
    for (const char* type : {"내용일치", "빈칸추론", "추론", "추론불가", "요지"}) {
        record.load_values_from_json(QString::fromUtf8(type));
        (void)record.value().dump(-1, ' ', false, ojson::error_handler_t::replace);
    }
}

void export_layouts(const QString& presets_path, const QString& last_state_path) {
    const QString cover = QStringLiteral("/covers/default.docx");
    const booklet::JsonObjectFile presets = booklet::read_edit_presets(presets_path);
    for (auto it = presets.object.begin(); it != presets.object.end(); ++it) {
        // A fresh layout for each preset keeps one preset's values out of the next. Both ways of
        // applying a record then run on it, the second over the result of the first.
        booklet::ExportLayout layout;
        booklet::apply_record(layout, it.value(), cover);
        booklet::apply_submitted_settings(layout, it.value());
        (void)booklet::export_settings_record(layout).dump();
    }
    booklet::write_edit_presets(presets_path, presets.object);
    Logger quiet(QStringLiteral("fuzz"), LogLevel::Critical, nullptr);
    booklet::ExportLayout layout;
    // What is saved is the record rebuilt from the layout, not the text that was read, so the
    // writer sees only what the loader accepted.
    if (booklet::load_last_state(last_state_path, layout, cover, quiet))
        booklet::save_last_state(last_state_path, booklet::export_settings_record(layout), quiet);
}

void preset_files(const QString& path) {
    QuietUi ui;
    // The boxes are declared before the presets that are handed them, so they are destroyed after
    // them.
    options::PresetFile presets(path, ui);
    for (const QString& name : presets.names()) presets.find(name);
    presets.save(QStringLiteral("퍼즈"), ojson{{"a", 1}}, ui);
    // Removes the name just saved, so that removal also runs on an existing entry when the save
    // worked, whatever names the input held.
    presets.remove(QStringLiteral("퍼즈"), ui);
}

void prompt_presets(const QString& path) {
    auto presets = generation::PromptPresets::load(path);
    for (const QString& name : presets.names()) presets.text(name);
    // The text is read through a second load, so it has to come from the file and not from the
    // object that saved it.
    if (presets.save(QStringLiteral("퍼즈"), QStringLiteral("텍스트")) &&
        generation::PromptPresets::load(path).text(QStringLiteral("퍼즈")) != QStringLiteral("텍스트"))
        fuzz::finding();
}

void recent_files() {
    workbook::load_recent_file_info();
    workbook::RecentFiles list;
    list.load();
    list.add(QStringLiteral("/tmp/퍼즈.xlsx"));
    workbook::RecentFiles again;
    again.load();
    // No save is called here, so add() itself must have stored the list, with the new path first.
    // value(0) gives an empty string for an empty list, which also counts as a finding.
    if (again.paths().value(0) != QStringLiteral("/tmp/퍼즈.xlsx")) fuzz::finding();
}

// The input is the record's plain text; the file holds it encrypted, as the program writes it.
void credentials(const std::uint8_t* data, std::size_t size) {
    const QByteArray plain(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Fernet tokens are authenticated, so raw input bytes would be rejected at decryption and the
    // record's parser would hardly ever run.
    const QByteArray token = cipher_suite().encrypt(plain);
    if (!fuzz::put_file(app::credentials_path(), reinterpret_cast<const std::uint8_t*>(token.constData()),
                        static_cast<std::size_t>(token.size())))
        return;
    const auto c = app::load_credentials();
    if (!c || !c->remember) return;
    // Compares the whole optional, so a record that no longer loads after a successful save is a
    // finding just as a changed field is.
    if (app::save_credentials(c->username, c->password, c->remember, c->auto_login) && app::load_credentials() != c)
        fuzz::finding();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // HOME has to be redirected before the app-data folders are created, or they would land in the
    // real home.
    fuzz::use_scratch_home();
    if (!ensure_app_data_dirs()) return 1;
    // The key is new in each process. Inputs still reproduce, because they hold plain text that is
    // encrypted during the run.
    set_cipher_suite(platform::Fernet::from_key(platform::Fernet::generate_key()).value());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The order is part of the input format: a file's position is its case number below and its
    // letter in the input, 'a' for 0 up to 'n' for 13. Moving an entry changes what saved inputs
    // mean.
    const QString files[] = {
        app_data_file(editor::FONT_SIZE_FILE),
        app_data_file(editor::WINDOW_SIZE_FILE),
        app_data_file(app::NOTICE_DATA_FILE),
        app_data_file(app::NEWFILE_NOTICE_DATA_FILE),
        OPTIONS_FILE(),
        app_data_file(options::MAKE_QUESTIONS_OPTIONS_FILE),
        app_data_file(QStringLiteral("edit_presets.json")),
        app_data_file(QStringLiteral("export_options_presets_last_state.json")),
        app_data_file(options::COPY_QUESTION_PRESETS_FILE),
        generation::custom_prompt_presets_file(),
        app_data_file(workbook::LAST_SAVED_FILE_NAME),
        app_data_file(workbook::RECENT_FILES_NAME),
        app::credentials_path(),
        app_data_file(QStringLiteral("settings.json")),  // the installation's settings file
    };
    const unsigned count = sizeof(files) / sizeof(files[0]);
    // For example 'm' gives 12, the credentials; a newline (10) wraps to 169, and 169 % 14 is 1,
    // the window size. An empty input gives count itself, which the next line turns away.
    const fuzz::Choice c = fuzz::choose(data, size, count);
    if (c.reader >= count) return 0;
    fuzz::clear_folder(app_data_dir());
    // Handled before the raw write below, since this file must hold the encrypted form.
    if (c.reader == 12) {
        credentials(c.data, c.size);
        return 0;
    }
    if (!fuzz::put_file(files[c.reader], c.data, c.size)) return 0;
    switch (c.reader) {
    case 0:
    case 1:
        sizes();
        break;
    case 2:
    case 3:
        notices();
        break;
    case 4:
        app_options();
        break;
    case 5:
        question_options(files[5]);
        break;
    case 6:
    case 7:
        export_layouts(files[6], files[7]);
        break;
    case 8:
        preset_files(files[8]);
        break;
    case 9:
        prompt_presets(files[9]);
        break;
    case 10:
    case 11:
        recent_files();
        break;
    // Only 13, the settings file, gets here, as 12 has already returned. Nothing is compared; the
    // read just has to end cleanly.
    default: {
        QString why;
        load_settings_file(files[c.reader], &why);
        break;
    }
    }
    return 0;
}
