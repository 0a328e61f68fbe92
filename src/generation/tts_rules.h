// The rules of the spoken-audio files: the file name of a passage number, the batches the
// speech service reads (at most 4096 code points each), the cut of a long paragraph, and the
// existing-file question with its per-pass memory.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvik::generation {

inline constexpr int kSpeechInputLimit = 4096;  // code points per speech request

// The passage number with every character that is not an ASCII letter or digit, a Hangul
// syllable or white space replaced by "_", then ".mp3".
QString tts_file_name(const QString& passage_id);

// The passage stripped at both ends and split at every "\n\n".
QStringList tts_paragraphs(const QString& passage);

// Where a piece longer than `limit` code points is cut (a count of code points from its front).
int tts_cut_position(const std::u32string& piece, int limit = kSpeechInputLimit);

// Whole paragraphs joined by "\n\n" while they fit; longer ones cut into pieces of their own.
QStringList create_batches(const QStringList& paragraphs, int limit = kSpeechInputLimit);

// The answer of "파일 이름 중복": "overwrite", "new_name", "skip" or "" (window closed).
struct ExistingFileAnswer {
    QString choice;
    bool apply_to_all = false;
};

// "전체 적용" of one TTS pass: the remembered choice and whether it applies.
struct ApplyToAllMemory {
    QString choice;
    bool flag = false;
};

// The path to write for `speech_file_path`, or nothing to skip the passage. An existing file
// asks `ask` unless the memory applies; "new_name" takes the first free «name»_«i».mp3.
std::optional<QString> handle_existing_tts_file(const QString& speech_file_path, const QString& final_file_name,
                                                ApplyToAllMemory& memory,
                                                const std::function<ExistingFileAnswer(const QString&)>& ask);

}  // namespace sorvik::generation
