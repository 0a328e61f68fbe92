// The TTS pass of a run: every passage number of the "자료제작" list becomes one MP3 file in
// the run's audio folder. The batches are read aloud by the speech service into part files of
// a private temporary folder, then joined; the key of the service is asked from the
// application server once and kept by the host.
#include "generation/run_engine.h"

#include "platform/audio.h"
#include "platform/speech.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/timeouts.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace sorvik::generation {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Speech calls share the general connect limit but have a read limit of their own; the key request
// uses the ordinary one.
platform::HttpTimeouts speech_timeouts() {
    platform::HttpTimeouts t;
    t.connect_ms = timeouts().connect_ms;
    t.read_ms = timeouts().speech_read_ms;
    return t;
}

}  // namespace

// Takes the passage numbers one after another and makes a file for each whose text is found in the
// waiting sheet; a number without text is passed over. An exception from one passage isn't caught
// here, so it ends the pass for the remaining numbers too.
void RunEngine::process_tts_sheet(const QString& sheet_type, const QStringList& entered_passage_ids,
                                  const QString& user_token, const QString& excel_file) {
    location_ = QStringLiteral("process_tts_sheet (%1)").arg(sheet_type);
    // One connection to the speech service for the pass; the memory of "전체 적용" too.
    speech_http_ = std::make_unique<platform::HttpClient>();
    // Lets go of the connection on every way out, including an exception thrown by a passage, so
    // no later pass inherits it.
    struct PassEnd {
        RunEngine* engine;
        ~PassEnd() { engine->speech_http_.reset(); }
    } pass_end{this};
    // Starts empty for each pass and is replaced by what every passage returns, which is how an
    // answer meant for all files reaches the next one.
    ApplyToAllMemory memory;
    for (const QString& passage_id : entered_passage_ids) {
        // A stop takes effect here only between passages.
        if (runtime().abort_flag) break;
        const xlsx::SheetContent* waiting = sheet_now(excel_file, WAITING_SHEET);
        const std::optional<QString> passage = waiting ? find_passage_in_sheet(*waiting, passage_id, 1) : std::nullopt;
        if (!passage || passage->trimmed().isEmpty()) continue;
        memory = process_tts_passage(passage_id, *passage, sheet_type, user_token, memory);
    }
}

// Settles the file name first and creates speech only if there is a path to write to, so a skipped
// file costs no call to the service. The memory is returned on both ways out, because an answer
// that skips this file may also apply to later ones.
ApplyToAllMemory RunEngine::process_tts_passage(const QString& passage_id, const QString& passage,
                                                const QString& sheet_type, const QString& user_token,
                                                ApplyToAllMemory memory) {
    const QString final_file_name = tts_file_name(passage_id);
    const QString folder = sel_.tts_file_path.value_or(QString());
    const QString speech_file_path = QDir(folder).filePath(final_file_name);
    // The path returned is the one to write and may differ from speech_file_path, so the lines
    // below use only *path. No value means the file is to be skipped.
    const std::optional<QString> path = handle_existing_tts_file(
        speech_file_path, final_file_name, memory, [this](const QString& name) { return ask_file_exists(name); });
    if (!path) {
        app_logger().info(QStringLiteral("Skipped creating speech file for %1").arg(passage_id));
        return memory;
    }
    create_and_combine_audio_files(passage, *path, user_token);
    app_logger().info(QStringLiteral("●%1 - %2 제작완료.\n-선택한 음성: %3 \n-경로: %4")
                          .arg(sheet_type, passage_id, sel_.selected_voice, workbook::nfc(*path)));
    return memory;
}

// Splits the passage into batches, has each read into a part file, and joins the parts in batch
// order into the file at path. Errors are logged and thrown on, after the parts have been removed.
void RunEngine::create_and_combine_audio_files(const QString& passage, const QString& path, const QString& user_token) {
    // The part files live in a private folder of their own: a file of the output folder
    // with a part's name is never touched.
    QTemporaryDir parts_dir(QDir::temp().filePath(QStringLiteral("sorvik-speech-XXXXXX")));
    std::vector<QString> parts;
    // Removes the parts one by one so that any file that can't be deleted is named in the log. The
    // folder itself goes when parts_dir is destroyed, which is after this has run on both ways
    // out.
    auto clean_up = [&] {
        for (const QString& part : parts) {
            QFile f(part);
            if (f.exists() && !f.remove())
                app_logger().error(QStringLiteral("Error cleaning up file %1: %2").arg(part, f.errorString()));
        }
    };
    try {
        if (!parts_dir.isValid())
            throw std::runtime_error("cannot make a temporary folder: " + parts_dir.errorString().toStdString());
        const QStringList batches = create_batches(tts_paragraphs(passage));
        for (int number = 0; number < batches.size(); ++number) {
            // The number still advances past an empty batch: with texts in batches 0 and 2 only,
            // the files are speech_part_0.mp3 and speech_part_2.mp3. The order of joining comes
            // from the parts list, so gaps don't matter.
            if (batches[number].isEmpty()) continue;
            try {
                if (auto part = save_speech_to_file(batches[number], number, parts_dir.path(), sel_.selected_voice,
                                                    user_token))
                    parts.push_back(*part);
            } catch (const std::exception& e) {
                app_logger().error(
                    QStringLiteral("Error processing batch %1: %2").arg(number).arg(QString::fromUtf8(e.what())));
                // Passed on to the outer catch, which cleans up and adds its own line, so a thrown
                // batch error is logged twice: here with its number, there as the failed file.
                throw;
            }
        }
        // Joining needs at least one part; a passage that gave none ends here.
        if (parts.empty()) throw std::runtime_error("No audio files were created");
        std::vector<std::string> files;
        for (const QString& p : parts) files.push_back(p.toStdString());
        // Tells two kinds of failure apart: a nonzero number is turned into the wording of
        // write_failure_text, while zero leaves the joiner's own message to be thrown as it is.
        int error_number = 0;
        const std::string failure = platform::join_to_mp3(files, path.toStdString(), &error_number);
        // A file that cannot be written in the chosen folder is said in the teacher's words.
        if (!failure.empty() && error_number != 0)
            throw std::runtime_error(
                write_failure_text(error_number, QString::fromStdString(failure), WrittenFile::Chosen)
                    .toStdString());
        if (!failure.empty()) throw std::runtime_error(failure);
    } catch (const std::exception& e) {
        clean_up();
        app_logger().error(QStringLiteral("Audio combination error: %1").arg(QString::fromUtf8(e.what())));
        throw;
    }
    clean_up();
}

// Fetches the service's key and hands the new client to the host, where later batches find it
// without asking again. Returns null on failure; reported then says whether the reason has been
// logged, so that the caller doesn't log a second one.
std::shared_ptr<platform::SpeechClient> RunEngine::get_openai_key(const QString& user_token, bool* reported) {
    if (reported) *reported = false;
    // The token is made with the current time, so it is built for each request and not kept.
    const std::string token = platform::generate_token(user_token.toStdString(), settings().speech_token_key.toStdString(),
                                                       platform::now_utc_seconds());
    platform::HttpTimeouts t;
    t.connect_ms = timeouts().connect_ms;
    t.read_ms = timeouts().read_ms;
    platform::HttpResult result;
    // The key comes from the application server over a connection of its own; the pass's
    // connection is the speech service's.
    platform::HttpClient key_http;
    const std::optional<std::string> key =
        platform::fetch_speech_key(key_http, settings().base_url.toStdString(), token, t, &result);
    if (!result.ok()) {
        // A key request that cannot connect is reported as the speech call's failure.
        app_logger().error(QStringLiteral("Error type: %1").arg(result.error == platform::HttpErrorKind::Timeout
                                                                     ? QStringLiteral("APITimeoutError")
                                                                     : QStringLiteral("APIConnectionError")));
        app_logger().error(QStringLiteral("Error message: %1").arg(qs(result.error_message)));
        if (reported) *reported = true;
        return nullptr;
    }
    // The request itself succeeded but brought no key. reported stays false, which leaves the
    // message to the caller.
    if (!key) return nullptr;
    auto client = std::make_shared<platform::SpeechClient>(*key);
    host_.set_openai_client(client);
    return client;
}

// Returns the path of the written part, or nullopt after a failure the service call reported,
// which is logged here and not thrown.
std::optional<QString> RunEngine::save_speech_to_file(const QString& text, int number, const QString& parts_dir,
                                                      const QString& voice, const QString& user_token) {
    // Normally process_tts_sheet has made the connection; this covers a call from outside a pass.
    if (!speech_http_) speech_http_ = std::make_unique<platform::HttpClient>();
    std::shared_ptr<platform::SpeechClient> client = host_.openai_client();
    if (!client) {
        bool reported = false;
        client = get_openai_key(user_token, &reported);
        if (!client) {
            if (reported) return std::nullopt;
            app_logger().error(QStringLiteral("Failed to initialize OpenAI client. 관리자에게 문의하세요"));
            return std::nullopt;
        }
    }
    const QString part = QDir(parts_dir).filePath(QStringLiteral("speech_part_%1.mp3").arg(number));
    const platform::SpeechOutcome out =
        client->speak_to_file(*speech_http_, settings().speech_url.toStdString(), text.toStdString(), voice.toStdString(),
                              part.toStdString(), speech_timeouts(), &speech_cancel_);
    switch (out.kind) {
        case platform::SpeechOutcome::Kind::FileError:
            app_logger().error(QStringLiteral("File operation error: %1").arg(qs(out.message)));
            return std::nullopt;
        case platform::SpeechOutcome::Kind::Failed:
            app_logger().error(QStringLiteral("Error type: %1").arg(qs(out.error_type)));
            app_logger().error(QStringLiteral("Error message: %1").arg(qs(out.message)));
            if (out.has_response) {
                app_logger().error(QStringLiteral("Response status: %1").arg(out.status));
                app_logger().error(QStringLiteral("Response text: %1")
                                       .arg(out.body.empty() ? QStringLiteral("N/A") : QString::fromUtf8(out.body)));
            }
            return std::nullopt;
        case platform::SpeechOutcome::Kind::Ok:
            break;
    }
    // Even after an Ok outcome the file must be there, since the joiner is going to open this
    // path.
    if (!QFileInfo::exists(part)) return std::nullopt;
    return part;
}

// Blocks the calling worker until the dialog is answered or the question is cancelled; a cancelled
// question gives a default answer. It must not be called on the UI thread: the dialog is queued to
// that thread, which would be stuck waiting here and could never show it.
ExistingFileAnswer RunEngine::ask_file_exists(const QString& final_file_name) {
    std::uint64_t serial = 0;
    {
        // The old answer is cleared and the new number taken before the dialog is queued. Done
        // afterwards, the reset could wipe out a quick reply and leave the worker waiting.
        std::lock_guard lock(question_mutex_);
        if (question_cancelled_) return {};
        serial = ++question_serial_;
        question_answer_.reset();
    }
    ui([this, serial, final_file_name] {
        // The answer comes later, from the window: the engine may be gone by then.
        std::weak_ptr<int> alive = alive_;
        host_.custom_file_exists_dialog(final_file_name, [this, alive, serial](const ExistingFileAnswer& answer) {
            if (!alive.lock()) return;
            {
                std::lock_guard lock(question_mutex_);
                // Example: question 4 is cancelled and the counter moves to 5, so a reply still
                // carrying 4 is dropped and can't pass for the answer to a later question.
                if (serial != question_serial_) return;  // the worker stopped waiting for it
                question_answer_ = answer;
            }
            // Sent after the lock is released, so the woken worker can take the mutex straight
            // away.
            question_cv_.notify_all();
        });
    });
    std::unique_lock lock(question_mutex_);
    question_waiting_ = true;
    // The condition is tested before sleeping and after each wake-up, so a reply that came before
    // this line isn't missed and a spurious wake-up doesn't end the wait.
    question_cv_.wait(lock, [this] { return question_answer_.has_value() || question_cancelled_; });
    question_waiting_ = false;
    // Only a cancellation without an answer gets here; if both have happened, the answer is used.
    // Raising the serial makes the dialog's late reply stale.
    if (!question_answer_) {
        ++question_serial_;
        return {};
    }
    ExistingFileAnswer answer = *question_answer_;
    question_answer_.reset();
    return answer;
}

}  // namespace sorvik::generation
