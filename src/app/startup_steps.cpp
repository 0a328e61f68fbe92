#include "app/startup_steps.h"

#include "platform/program_dir.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"

#include <future>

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

bool begin_startup(QString* error, std::shared_ptr<TaggerLoad>* tagger) {
    // Settings first: without the service addresses nothing below is of use.
    auto s = load_settings_file(settings_file_path(), error);
    if (!s) return false;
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
    if (!ensure_app_data_dirs(error)) return false;
    // 6. The key and the cipher.
    auto key = load_or_create_key(error);
    if (!key) return false;
    set_cipher_suite(*key);
    startup_mark("loggers, app data, key");
    return true;
}

bool finish_startup(const std::shared_ptr<TaggerLoad>& tagger, QString* error) {
    if (!tagger) return true;
    if (!tagger->pipeline.valid()) return nlp_loaded();
    auto pipeline = tagger->pipeline.get();
    if (!pipeline) {
        if (error) *error = QStringLiteral("the English language model could not be loaded: %1").arg(tagger->why);
        return false;
    }
    set_nlp(std::move(pipeline));
    startup_mark("tagger");
    return true;
}

bool prepare_startup(QString* error) {
    std::shared_ptr<TaggerLoad> tagger;
    const bool begun = begin_startup(error, &tagger);
    // The tagger's thread is waited for also when a later step failed.
    QString tagger_error;
    const bool loaded = finish_startup(tagger, &tagger_error);
    if (!begun) return false;
    if (!loaded && error) *error = tagger_error;
    return loaded;
}

}  // namespace sorvik
