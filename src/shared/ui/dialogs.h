// The one seam through which every window shows message boxes and file dialogs. Tests
// install a responder that records each call and answers it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace sorvik::ui {

enum class DialogKind {
    Info, Warning, Error,          // one OK button
    AskYesNo, AskOkCancel, AskYesNoCancel,
    OpenFile, OpenFiles, SaveFile, Directory,
    Color,                        // the colour chooser
};

// The icon of a question box.
enum class BoxIcon { Question, Warning };

struct DialogCall {
    DialogKind kind;
    QString title;   // box title or dialog caption
    QString text;    // box text
    QString dir;     // file dialogs: start folder or file
    QString filter;  // file dialogs: name filter
    QString color;   // the colour chooser: the colour it starts from (#rrggbb)
    BoxIcon icon = BoxIcon::Question;  // question boxes
};

struct DialogAnswer {
    // Boxes: for AskYesNo / AskOkCancel true is Yes / OK; for AskYesNoCancel nothing is Cancel.
    std::optional<bool> choice;
    // File dialogs: the chosen paths, empty for Cancel.
    QStringList paths;
    // The colour chooser: the picked colour as #rrggbb, empty for Cancel.
    QString color;
    // The real box or dialog is shown instead, as without a responder: for a picture of the box
    // the program itself shows.
    bool show_real = false;
};

using DialogResponder = std::function<DialogAnswer(const DialogCall&)>;

// Replaces the real dialogs until reset with an empty responder.
void set_dialog_responder(DialogResponder responder);

void show_info(QWidget* parent, const QString& title, const QString& text);
void show_warning(QWidget* parent, const QString& title, const QString& text);
void show_error(QWidget* parent, const QString& title, const QString& text);
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text, BoxIcon icon = BoxIcon::Question);
bool ask_ok_cancel(QWidget* parent, const QString& title, const QString& text);
std::optional<bool> ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text);

// Empty text / list for Cancel.
QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QStringList get_open_file_names(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir);

// The colour chooser, starting from `initial` (#rrggbb). The picked colour as #rrggbb (lower
// case), empty for Cancel.
QString get_color(QWidget* parent, const QString& title, const QString& initial);

}  // namespace sorvik::ui
