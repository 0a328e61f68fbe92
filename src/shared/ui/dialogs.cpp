/*
 * Shows message boxes, file dialogs and the colour chooser, unless an installed responder answers
 * in their place. The box and file functions first go through ask_responder: an answer from it is
 * turned into the function's return type, and an empty optional leads on to the real dialog. Real
 * message boxes run through run_box, which copes with a parent that is deleted during the wait.
 * get_color builds its own call, as it has a start colour to pass. The responder is shared by the
 * whole process.
 */
#include "shared/ui/dialogs.h"

#include "shared/ui/modal_dialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace sorvik::ui {

namespace {
// Empty until set_dialog_responder fills it, and an empty std::function tests false, which is how
// the callers know that none is installed.
DialogResponder& responder() {
    static DialogResponder r;
    return r;
}

// An empty result means "show the real dialog", either because no responder is installed or
// because it asked for that with show_real. The responder has seen the call in the second case.
std::optional<DialogAnswer> ask_responder(DialogKind kind, const QString& title, const QString& text,
                                          const QString& dir = {}, const QString& filter = {},
                                          BoxIcon icon = BoxIcon::Question) {
    if (!responder()) return std::nullopt;
    DialogAnswer answer = responder()(DialogCall{kind, title, text, dir, filter, {}, icon});
    if (answer.show_real) return std::nullopt;
    return answer;
}
// The box's answer; none when its parent was deleted while it waited (the box went with it).
QMessageBox::StandardButton run_box(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
    // The box is on the heap because its parent may delete it during exec. If it survives, the
    // unique_ptr deletes it on return, after the clicked button has been read.
    const auto box = exec_dialog(new QMessageBox(icon, title, text, buttons, parent));
    return box ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
}
}  // namespace

// An empty `r` brings the real dialogs back.
void set_dialog_responder(DialogResponder r) { responder() = std::move(r); }

void show_info(QWidget* parent, const QString& title, const QString& text) {
    if (ask_responder(DialogKind::Info, title, text)) return;
    run_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
}

void show_warning(QWidget* parent, const QString& title, const QString& text) {
    if (ask_responder(DialogKind::Warning, title, text)) return;
    run_box(QMessageBox::Warning, parent, title, text, QMessageBox::Ok);
}

void show_error(QWidget* parent, const QString& title, const QString& text) {
    if (ask_responder(DialogKind::Error, title, text)) return;
    run_box(QMessageBox::Critical, parent, title, text, QMessageBox::Ok);
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text, BoxIcon icon) {
    // A responder that leaves `choice` unset counts as No.
    if (auto a = ask_responder(DialogKind::AskYesNo, title, text, {}, {}, icon)) return a->choice.value_or(false);
    const QMessageBox::Icon shown = icon == BoxIcon::Warning ? QMessageBox::Warning : QMessageBox::Question;
    // Only a clicked Yes gives true, so NoButton from a box that went with its parent reads as a
    // refusal.
    return run_box(shown, parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool ask_ok_cancel(QWidget* parent, const QString& title, const QString& text) {
    if (auto a = ask_responder(DialogKind::AskOkCancel, title, text)) return a->choice.value_or(false);
    return run_box(QMessageBox::Question, parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<bool> ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text) {
    // `choice` is passed on as it is, since unset already means Cancel here.
    if (auto a = ask_responder(DialogKind::AskYesNoCancel, title, text)) return a->choice;
    const auto b = run_box(QMessageBox::Question, parent, title, text,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (b == QMessageBox::Yes) return true;
    if (b == QMessageBox::No) return false;
    // Cancel and NoButton both end here, so a box lost with its parent is not mistaken for a No.
    return std::nullopt;
}

QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    // The caption travels as the call's title and its text stays empty. value(0) on an empty list
    // gives an empty string, the same result as Cancel in the real dialog.
    if (auto a = ask_responder(DialogKind::OpenFile, caption, {}, dir, filter))
        return a->paths.value(0);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList get_open_file_names(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    if (auto a = ask_responder(DialogKind::OpenFiles, caption, {}, dir, filter)) return a->paths;
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    if (auto a = ask_responder(DialogKind::SaveFile, caption, {}, dir, filter)) return a->paths.value(0);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) {
    if (auto a = ask_responder(DialogKind::Directory, caption, {}, dir)) return a->paths.value(0);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString get_color(QWidget* parent, const QString& title, const QString& initial) {
    if (responder()) {
        DialogCall call{DialogKind::Color, title, {}, {}, {}, initial};
        return responder()(call).color;
    }
    // Cancel comes back as an invalid colour. HexRgb leaves out the alpha channel and gives a form
    // like "#ff8000".
    const QColor picked = QColorDialog::getColor(QColor(initial), parent, title);
    return picked.isValid() ? picked.name(QColor::HexRgb) : QString();
}

}  // namespace sorvik::ui
