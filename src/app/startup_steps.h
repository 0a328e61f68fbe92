// The start-up steps that come before the root window: settings, TLS rule, NLP pipeline,
// loggers, app-data folder, key and cipher.
#pragma once

#include <QString>

namespace sorvik {

// Runs the steps in their order. False, with `error` saying what stopped it, when start-up
// cannot go on.
bool prepare_startup(QString* error);

}  // namespace sorvik
