#include "app/startup_steps.h"

#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"

namespace sorvik {

bool prepare_startup(QString* error) {
    // Settings first: without the service addresses nothing below is of use.
    auto s = load_settings_file(settings_file_path(), error);
    if (!s) return false;
    set_settings(*s);

    // 1. TLS: the HTTP and mail layers verify certificates and host names on every
    //    connection; there is no switch to turn that off.
    // 2. The NLP pipeline.
    if (!nlp_loaded()) {
        QString why;
        auto pipeline = platform::NlpPipeline::load(nlp_lexicon_path(), &why);
        if (!pipeline) {
            if (error) *error = QStringLiteral("the English language model could not be loaded: %1").arg(why);
            return false;
        }
        set_nlp(std::move(pipeline));
    }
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
    return true;
}

}  // namespace sorvik
