// The per-user key and cipher, the tooltip setting file and the shared NLP pipeline.
#pragma once

#include "platform/fernet.h"
#include "platform/nlp.h"

#include <QString>
#include <optional>

namespace sorvik {

// Reads "key.key" of app_data_dir, or makes a new key there when the file is missing.
// Nothing, with `error` set, when the file holds no Fernet key or cannot be written.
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
