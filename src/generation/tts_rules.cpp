/*
 * Turns a passage into text batches for the speech service and settles which file its audio goes
 * to. The passage is split into paragraphs, which are packed into batches up to a limit; an
 * overlong paragraph is cut piece by piece from its front. Lengths are counted on UTF-32 strings,
 * so a character that takes two QChars counts once. The only state kept between calls is the
 * caller's memory of an earlier answer about existing files.
 */
#include "generation/tts_rules.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cctype>
#include <string>

namespace sorvik::generation {

namespace {

bool is_space(char32_t c) { return QChar::isSpace(c); }

std::u32string lstrip(const std::u32string& s) {
    size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    return s.substr(i);
}

QString from_u32(const std::u32string& s) { return QString::fromStdU32String(s); }

}  // namespace

QString tts_file_name(const QString& passage_id) {
    QString out;
    for (char32_t c : passage_id.toStdU32String()) {
        // The c < 128 test has to come first, because std::isalnum is undefined for values beyond
        // unsigned char. Different numbers can share a name: "1-2" and "1/2" both give "1_2.mp3".
        const bool keep = (c < 128 && (std::isalnum(int(c)) != 0)) || (c >= U'가' && c <= U'힣') || QChar::isSpace(c);
        out += keep ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    }
    return out + QStringLiteral(".mp3");
}

QStringList tts_paragraphs(const QString& passage) { return passage.trimmed().split(QStringLiteral("\n\n")); }

// The first mark in list order wins, not the furthest one, provided its last occurrence in the
// head is followed by a quote or a newline. With limit 10, 'Hi. "Yes" he said' has ". " at 2 and
// is cut at 4, just before the quote. Failing that, the last space decides, then the limit itself.
int tts_cut_position(const std::u32string& piece, int limit) {
    static const std::array<std::u32string, 14> marks = {U". ",   U"? ",   U"! ",   U".\"",  U"?\"",
                                                         U"!\"",  U".\n",  U"?\n",  U"!\n",  U".\" ",
                                                         U"?\" ", U"!\" ", U".) ", U"... "};
    const size_t L = size_t(limit);
    const std::u32string head = piece.substr(0, L);
    std::optional<size_t> cut;
    for (const std::u32string& mark : marks) {
        if (mark.size() > head.size()) continue;
        const size_t at = head.rfind(mark);
        if (at == std::u32string::npos) continue;
        const size_t end = at + mark.size();
        if (end < piece.size() && (piece[end] == U'"' || piece[end] == U'\n')) {
            cut = end;
            break;
        }
    }
    if (cut && *cut < L) {
        size_t c = *cut;
        if (c < piece.size() && piece[c] == U'\n') ++c;
        return int(c);
    }
    const size_t space = head.find_last_of(U' ');
    // A space at index 0 is refused because a cut of 0 would put out an empty batch.
    if (space != std::u32string::npos && space > 0) return int(space);
    return int(L);
}

QStringList create_batches(const QStringList& paragraphs, int limit) {
    QStringList batches;
    std::u32string current;
    const size_t L = size_t(limit);
    for (const QString& paragraph : paragraphs) {
        std::u32string p = paragraph.toStdU32String();
        // The 2 is the joining "\n\n": with limit 4096, a current of 4000 still takes a paragraph
        // of 94, but not one of 95.
        if (current.size() + p.size() + 2 > L) {
            if (!current.empty()) {
                batches << from_u32(current);
                current.clear();
            }
            // Needs a positive limit, or the cut stays 0 and the loop never ends. The remainder
            // becomes the new current, so the next paragraph may still join it.
            while (p.size() > L) {
                const size_t cut = size_t(tts_cut_position(p, limit));
                batches << from_u32(p.substr(0, cut));
                p = lstrip(p.substr(cut));
            }
        }
        current = current.empty() ? p : current + U"\n\n" + p;
    }
    if (!current.empty()) batches << from_u32(current);
    return batches;
}

// Creates no file, so a new name stays free until the caller writes it. An empty or unknown
// choice, which a null ask also gives, skips the passage.
std::optional<QString> handle_existing_tts_file(const QString& speech_file_path, const QString& final_file_name,
                                                ApplyToAllMemory& memory,
                                                const std::function<ExistingFileAnswer(const QString&)>& ask) {
    if (!QFileInfo::exists(speech_file_path)) return speech_file_path;
    QString choice;
    if (memory.flag) {
        choice = memory.choice;
    } else {
        const ExistingFileAnswer a = ask ? ask(final_file_name) : ExistingFileAnswer{};
        choice = a.choice;
        if (a.apply_to_all) {
            memory.choice = a.choice;
            memory.flag = true;
        }
    }
    if (choice == QStringLiteral("overwrite")) return speech_file_path;
    if (choice == QStringLiteral("new_name")) {
        const QFileInfo info(speech_file_path);
        QString base = info.fileName();
        if (base.endsWith(QStringLiteral(".mp3"))) base.chop(4);
        for (int i = 1;; ++i) {
            const QString candidate = info.dir().filePath(QStringLiteral("%1_%2.mp3").arg(base).arg(i));
            if (!QFileInfo::exists(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace sorvik::generation
