/*
 * Picks the UI font by trying a short list of names against the installed families and then
 * against the platform's font system, with a fixed name as the last resort. font_family() makes
 * the choice on first use and keeps it in the shared handler; set_default_font() makes it anew. On
 * Linux the font system is fontconfig, which can be loaded ahead on another thread.
 */
#include "shared/ui/font_handler.h"

#include <QFontDatabase>

#if defined(Q_OS_LINUX)
#include <fontconfig/fontconfig.h>
#endif

namespace sorvik {

QString FontHandler::choose(const QStringList& families,
                            const std::function<bool(const QString&)>& resolves_as_alias) {
    static const QStringList preferred = {QStringLiteral("나눔고딕"), QStringLiteral("Nanum Gothic"),
                                          QStringLiteral("나눔 고딕")};
    QStringList installed;
    // Windows lists vertical-writing variants of a family under a leading "@".
    for (const QString& f : families)
        if (!f.startsWith('@')) installed << f;
    for (const QString& want : preferred) {
        // The order of `preferred` decides when several are installed. The alias lookup runs only
        // if the list lacks the name, and may be an empty function.
        if (installed.contains(want) || (resolves_as_alias && resolves_as_alias(want))) return want;
    }
    return QStringLiteral("굴림");
}

bool FontHandler::font_system_knows(const QString& family) {
#if defined(Q_OS_LINUX)
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // FcFontList returns only fonts that match the pattern, with no substitute for an unknown
    // name, so a count above zero means the family exists. The set, object set and pattern are
    // owned here and must each be destroyed.
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    const bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return found;
#else
    Q_UNUSED(family);
    return false;
#endif
}

// Keep the returned future: one from std::async waits for its thread in the destructor, so
// dropping it makes the call block.
std::future<void> FontHandler::read_font_system_ahead() {
#if defined(Q_OS_LINUX)
    // The same default configuration that the toolkit's font database reads when it first
    // needs it: read once, it is kept for the whole process.
    return std::async(std::launch::async, [] { FcInit(); });
#else
    std::promise<void> done;
    done.set_value();
    return done.get_future();
#endif
}

void FontHandler::set_default_font() {
    default_font = choose(QFontDatabase::families(), &FontHandler::font_system_knows);
}

QString FontHandler::font_family() {
    if (!default_font) set_default_font();
    return *default_font;
}

FontHandler& font_handler() {
    static FontHandler handler;
    return handler;
}

}  // namespace sorvik
