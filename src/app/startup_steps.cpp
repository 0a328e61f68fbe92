#include "app/startup_steps.h"

#include "app/credentials.h"
#include "app/startup_texts.h"
#include "platform/atomic_file.h"
#include "platform/json_parse.h"
#include "platform/program_dir.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "workbook/app_files.h"
#include "workbook/workbook_grid.h"

#include <QFile>
#include <QFileInfo>
#include <future>
#include <nlohmann/json.hpp>

namespace sorvik {

namespace {
StartupMarks& marks() {
    static StartupMarks m;
    return m;
}
}  // namespace

void set_startup_marks(StartupMarks m) { marks() = std::move(m); }

bool startup_marks_set() { return static_cast<bool>(marks()); }

void startup_mark(const char* step) {
    if (marks()) marks()(step);
}

// The tagger being read on its thread.
class TaggerLoad {
public:
    std::future<std::unique_ptr<platform::NlpPipeline>> pipeline;
    QString why;
};

namespace {
std::shared_ptr<TaggerLoad> tagger_load_from(const QString& lexicon) {
    auto load = std::make_shared<TaggerLoad>();
    load->pipeline = std::async(std::launch::async, [lexicon, why = &load->why] {
        return platform::NlpPipeline::load(lexicon, why);
    });
    return load;
}
}  // namespace

std::shared_ptr<TaggerLoad> start_tagger_load() {
    if (nlp_loaded() || platform::program_dir().isEmpty()) return nullptr;
    return tagger_load_from(nlp_lexicon_path());
}

QString StartupFindings::login_notice() const {
    return saved_login_lost ? app::saved_login_lost_text(damaged_key_kept_as) : QString();
}

namespace {

bool stopped(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// 6. The key and the cipher. A damaged key file has been moved aside for a new key: what the
// old key encrypted can never be read again, and is then treated as after any replaced key.
bool open_key(QString* error, StartupFindings* findings) {
    const KeyFile key = open_key_file();
    if (!key.cipher) return stopped(error, app::key_failure_text(key));
    set_cipher_suite(*key.cipher);
    if (key.state != KeyFile::State::ReplacedDamaged) return true;
    root_logger().warning(QStringLiteral("%1 held no key: kept as %2, a new key made").arg(key.path, key.kept_as));
    // The remembered login is deleted here, so that the login window can say so; the tooltip
    // setting reads as on, as any file that does not decrypt does.
    const bool remembered = QFileInfo::exists(app::credentials_path());
    if (remembered) app::delete_credentials();
    if (findings) {
        findings->damaged_key_kept_as = key.kept_as;
        findings->saved_login_lost = remembered;
    }
    return true;
}

}  // namespace

bool begin_startup(QString* error, std::shared_ptr<TaggerLoad>* tagger, StartupFindings* findings) {
    // Settings first: without the service addresses nothing below is of use.
    SettingsProblem problem;
    auto s = load_settings_file(settings_file_path(), &problem);
    if (!s) return stopped(error, app::settings_failure_text(problem));
    set_settings(*s);
    startup_mark("settings");

    // 1. TLS: the HTTP and mail layers verify certificates and host names on every
    //    connection; there is no switch to turn that off.
    // 2. The NLP pipeline, read on a thread of its own while the steps below and the root
    //    window go on; finish_startup() waits for it.
    //    It may have started before (start_tagger_load).
    if (!*tagger && !nlp_loaded()) *tagger = tagger_load_from(nlp_lexicon_path());
    // 3. Loggers.
    setup_loggers();
    // 4. Run-time values take their start values.
    runtime().reset();
    // 5. The app-data folder and its backups folder.
    QString why;
    if (!ensure_app_data_dirs(&why)) return stopped(error, app::app_data_failure_text(app_data_dir(), why));
    // 6. The key and the cipher.
    if (!open_key(error, findings)) return false;
    startup_mark("loggers, app data, key");
    return true;
}

bool finish_startup(const std::shared_ptr<TaggerLoad>& tagger, QString* error) {
    if (!tagger) return true;
    if (!tagger->pipeline.valid()) return nlp_loaded();
    auto pipeline = tagger->pipeline.get();
    if (!pipeline)
        return stopped(error, app::language_model_failure_text(
                                  QStringLiteral("the English language model could not be loaded: %1").arg(tagger->why)));
    set_nlp(std::move(pipeline));
    startup_mark("tagger");
    return true;
}

bool prepare_startup(QString* error, StartupFindings* findings) {
    std::shared_ptr<TaggerLoad> tagger;
    const bool begun = begin_startup(error, &tagger, findings);
    // The tagger's thread is waited for also when a later step failed.
    QString tagger_error;
    const bool loaded = finish_startup(tagger, &tagger_error);
    if (!begun) return false;
    if (!loaded && error) *error = tagger_error;
    return loaded;
}

namespace {

constexpr const char* kReopening = "reopening";

// The workbook a reopen was under way on when the mark was written, if a mark is there.
std::optional<QString> marked_reopen(const QString& mark) {
    QFile f(mark);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto j = platform::parse_json(f.readAll());
    // A mark that cannot be read still says that a reopen was under way, of an unknown workbook.
    if (!j.is_object() || !j.contains(kReopening) || !j[kReopening].is_string()) return QString();
    return QString::fromStdString(j[kReopening].get<std::string>());
}

void clear_mark(const QString& mark) {
    if (QFileInfo::exists(mark) && !QFile::remove(mark)) root_logger().warning(QStringLiteral("cannot delete %1").arg(mark));
}

}  // namespace

void reopen_last_workbook(workbook::WorkbookGrid& grid) {
    const QString mark = app_data_file(REOPEN_MARK_NAME);
    const std::optional<QString> marked = marked_reopen(mark);
    const std::optional<QString> path = workbook::load_recent_file_info();
    if (marked) {
        clear_mark(mark);
        // The record may name another workbook by now (a second copy of the program saved one):
        // that one is reopened as usual.
        if (path && (marked->isEmpty() || *marked == *path)) {
            grid.log().error(QStringLiteral("파일 로딩 중 오류 발생: 지난 시작 때 이 파일을 여는 중 프로그램이 끝나 다시 "
                                            "열지 않았습니다: ") +
                             *path);
            workbook::delete_last_saved_file_info();
            return;
        }
    }
    if (!path || !QFileInfo(*path).isFile()) return;  // nothing to reopen: the record stays as it is
    nlohmann::ordered_json j;
    j[kReopening] = path->toStdString();
    QString why;
    if (!platform::write_file_atomically(mark, QByteArray::fromStdString(j.dump(-1, ' ', false)), &why))
        root_logger().warning(QStringLiteral("%1 not written: %2").arg(REOPEN_MARK_NAME, why));
    grid.load_recent_file();
    clear_mark(mark);
}

}  // namespace sorvik
