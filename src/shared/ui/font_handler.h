// The UI font chooser shared by every window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <optional>

namespace sorvik {

class FontHandler {
public:
    // The family name of the UI font; none until set_default_font has run once.
    std::optional<QString> default_font;

    // Looks at the installed families afresh and picks the UI font.
    void set_default_font();
    // default_font, choosing it first when it is not chosen yet.
    QString font_family();

    // The rule itself: the first of "나눔고딕", "Nanum Gothic", "나눔 고딕" that is installed,
    // else "굴림". A family is installed when `families` holds it (names beginning with "@"
    // do not count) or the font system resolves the name as one of its family names.
    static QString choose(const QStringList& families,
                          const std::function<bool(const QString&)>& resolves_as_alias);

    // Whether the platform's font system knows `family` under that exact name (fontconfig
    // also lists localised names, such as "나눔고딕" for NanumGothic).
    static bool font_system_knows(const QString& family);

    // Reads the font system's configuration and font lists (fontconfig) on a thread of its own,
    // so that the first font lookup finds them read; ready at once where there is nothing to
    // read ahead. Wait for it before the first font is looked up.
    static std::future<void> read_font_system_ahead();
};

FontHandler& font_handler();

}  // namespace sorvik
