// The folder of the running program. Start-up reads files beside the program while the platform
// is still starting, before the application object exists.
#pragma once

#include <QString>

namespace sorvik::platform {

// The application object's folder when there is one; before it, the running executable's folder
// where the system tells it (Linux), otherwise empty.
QString program_dir();

}  // namespace sorvik::platform
