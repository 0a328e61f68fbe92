// The box of a settings file that a window cannot write: the window stays open with its text.
#pragma once

#include "shared/ui/dialogs.h"

#include <QString>

namespace sorvik::generation {

inline void report_write_error(QWidget* window, const QString& path, const QString& reason) {
    ui::show_error(window, QStringLiteral("오류"), QStringLiteral("파일을 저장할 수 없습니다.\n%1\n%2").arg(path, reason));
}

}  // namespace sorvik::generation
