/*
 * Loads the media module when its table is first asked for and keeps the outcome, success or
 * failure, for the rest of the process. Callers get the module's own table, or null and a reason;
 * the PDF helper goes through the same table.
 */
#include "platform/media_module.h"

#include "platform/program_dir.h"

#include <QDir>
#include <QLibrary>
#include <mutex>

namespace sorvik::platform {

namespace {

struct Loaded {
    const MediaApi* api = nullptr;
    std::string why;
};

// Beside the program (also before the application object exists).
QString module_path() { return QDir(program_dir()).filePath(QStringLiteral(SORVIK_MEDIA_MODULE)); }

const Loaded& loaded() {
    static Loaded result;
    static std::once_flag once;
    // Concurrent first callers wait here until one of them has finished loading; a failed load is
    // not tried again.
    std::call_once(once, [] {
        const QString path = module_path();
        // Kept loaded until the process ends: clips and documents of it may live until then.
        auto* library = new QLibrary(path);
        using Entry = const MediaApi* (*)();
        const auto entry = library->load() ? reinterpret_cast<Entry>(library->resolve("sorvik_media_api")) : nullptr;
        const MediaApi* api = entry ? entry() : nullptr;
        // The version is checked before any function pointer is used, since another version's
        // table may be laid out differently.
        if (api && api->version == kMediaApiVersion) {
            result.api = api;
            return;
        }
        result.why = api ? "the media module " + path.toStdString() + " is of another version"
                         : "the media module cannot be loaded: " + library->errorString().toStdString();
    });
    return result;
}

}  // namespace

const MediaApi* media_api(std::string* why) {
    const Loaded& l = loaded();
    if (!l.api && why) *why = l.why;
    return l.api;
}

QImage pdf_first_page(const QString& pdf, int dpi) {
    const MediaApi* api = media_api();
    return api ? api->pdf_first_page(pdf, dpi) : QImage();
}

}  // namespace sorvik::platform
