// The per-user key and cipher, the tooltip setting file and the shared NLP pipeline.
#pragma once

#include "platform/fernet.h"
#include "platform/nlp.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace sorvik {

// What the start found in "key.key" of app_data_dir, and what it did about it.
struct KeyFile {
    enum class State {
        Read,             // it held a key
        Made,             // there was none: a new key was written, as at a first start
        ReplacedDamaged,  // it held no key, or something else stood in its place (a folder): that
                          // was moved aside, never deleted, to `kept_as`, and a new key written
        Unreadable,       // it is there but could not be read (no permission, an I/O error): it
                          // may be whole, so it is left as it is
        NotWritten,       // no new key could be written in the folder (no permission, a full
                          // disk); a damaged file is left where it was
    };
    State state = State::Read;
    std::optional<platform::Fernet> cipher;  // none for Unreadable and NotWritten
    QString path;                            // "key.key"
    QString kept_as;                         // ReplacedDamaged, and NotWritten after a damaged one
    QString system_text;                     // Unreadable, NotWritten: the system's own words
    int error_number = 0;                    // NotWritten: the system's error number, when known
    bool damaged = false;                    // the file held no key (ReplacedDamaged, NotWritten)
};

// A damaged key file's new name beside it: "key.key.damaged-" and the local date and time to the
// second, with "-2", "-3" ... after it when that name is taken (twice within one second).
QString damaged_key_name(const QDateTime& when, int attempt);

// Reads "key.key", makes a new key when it is missing, and moves a damaged one aside for a new
// key: a damaged key file never keeps the program from starting, and is kept for whoever wants
// to look at it.
KeyFile open_key_file();

// The same when only the cipher matters: nothing, with `error` set to the system's words, for
// Unreadable and NotWritten.
std::optional<platform::Fernet> load_or_create_key(QString* error);

// The cipher made from "key.key" at start.
const platform::Fernet& cipher_suite();
void set_cipher_suite(const platform::Fernet& f);

// "settings.enc": the grid tooltip setting. On when the file is missing or unreadable.
bool load_tooltip_setting();
bool save_tooltip_setting(bool enabled);

// The NLP pipeline loaded at start; its lexicon lives in assets/nlp.
QString nlp_lexicon_path();
const platform::NlpPipeline& nlp();
void set_nlp(std::unique_ptr<platform::NlpPipeline> pipeline);
bool nlp_loaded();

}  // namespace sorvik
