// The teacher's words for what stops the start, and for what the start tells at the login window:
// what happened and what to do, in Korean, with the system's own text after it in brackets
// (with_system_text).
#pragma once

#include "shared/app_data.h"
#include "shared/settings.h"

#include <QString>

namespace sorvik::app {

// The title of the box that ends a start.
inline const QString CANNOT_START_TITLE = QStringLiteral("Sorvik 시작 오류");
// The title of the box over the login window after a damaged key file was replaced.
inline const QString SAVED_LOGIN_LOST_TITLE = QStringLiteral("로그인 정보");

// The settings file could not be read or was refused.
QString settings_failure_text(const SettingsProblem& problem);
// The tagger's lexicon could not be loaded; `why` is the loader's reason.
QString language_model_failure_text(const QString& why);
// The app-data folder or its backups folder could not be made.
QString app_data_failure_text(const QString& folder, const QString& why);
// No usable key: "key.key" could not be read, or no new key could be written (KeyFile without a
// cipher).
QString key_failure_text(const KeyFile& key);
// The remembered login was made under a key that was damaged and replaced: it could not be read,
// was deleted, and must be typed again. `kept_as` is where the damaged key file now stands.
QString saved_login_lost_text(const QString& kept_as);

}  // namespace sorvik::app
