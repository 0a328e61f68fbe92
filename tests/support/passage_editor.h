// Finding the passage editor window, which has no meta-object of its own (Korean-named members).
#pragma once

#include "passages/ui/passage_editor_window.h"

#include <QApplication>
#include <QWidget>

namespace sorvik::test {

// The open passage editor under `root` (any top-level when null), or null.
inline passages::ui::NewWindowApp* find_passage_editor(QObject* root = nullptr) {
    const QList<QWidget*> candidates = root ? root->findChildren<QWidget*>(QStringLiteral("NewWindowApp"))
                                            : QApplication::topLevelWidgets();
    for (QWidget* w : candidates)
        if (auto* e = dynamic_cast<passages::ui::NewWindowApp*>(w)) return e;
    return nullptr;
}

}  // namespace sorvik::test
