// A modal dialog run with its own event loop (QDialog::exec) over a parent that may be deleted
// while it waits, for instance a window that a queued call of a worker thread closes. A dialog on
// the caller's stack would then be freed by its parent; this one lives on the heap under a watch.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

namespace sorvik::ui {

// Runs `dialog` (made with new) modally. Gives it back once it has closed, for the caller to
// read (and delete with the pointer), or nothing when it went with its parent.
template <class D>
std::unique_ptr<D> exec_dialog(D* dialog) {
    QPointer<D> watch(dialog);
    dialog->exec();
    if (!watch) return nullptr;
    return std::unique_ptr<D>(dialog);
}

}  // namespace sorvik::ui
