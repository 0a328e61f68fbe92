#pragma once

#include <memory>

class QLocale;
class QTranslator;

namespace sorvik {

class TaggerLoad;

// Qt's own texts (standard buttons such as "OK", "Cancel", the file dialogs) in the language of
// `locale`, from Qt's translation "qtbase_<language>" in Qt's translations folder or in
// "translations" beside the program. The translator is installed on the application and
// owned by it; none (nullptr) when there is no translation for that language.
QTranslator* install_qt_translation(const QLocale& locale);

// The program: start-up in its order, the root window, the event loop.
int run_application(int argc, char** argv);

// The same once the application object exists (run_application makes it, a test its own): the
// steps, the root window and the event loop; a box says what stops the start. `tagger`: the
// tagger's load begun before (start_tagger_load), or null.
int run_program(std::shared_ptr<TaggerLoad> tagger);

}  // namespace sorvik
