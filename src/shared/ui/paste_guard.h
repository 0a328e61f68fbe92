// Pasting into the program's text boxes. Every line edit, plain-text box and rich-text box (the
// edits of spin boxes and drop-downs among them), in every window, takes its paste from here
// rather than from the toolkit: the paste keys, the box's own context menu and the middle-click
// paste of the selection where the system has one insert the clipboard's plain text, and a
// clipboard without text (empty, only an image, only HTML) changes nothing.
//
// Why not the toolkit's own paste: on Qt 6.4 a plain-text or rich-text box reads the clipboard's
// list of formats and crashes when that list is empty, which is what an X11 desktop offers when no
// program owns the clipboard (after login, after the program that copied has closed). It also
// pastes HTML or Markdown as formatted text, and a line edit with a selection deletes it when the
// clipboard holds no text.
#pragma once

#include <QClipboard>
#include <QString>

class QWidget;

namespace sorvik::ui {

// Installs the application-wide filter, once; the program's start-up calls it right after the
// application object is made. Later calls do nothing.
void install_paste_guard();

// The paste of an editable text box (or of the spin box or drop-down around its edit): the
// clipboard's plain text (`mode` Selection: the X11 selection) inserted at the cursor in place of
// the selection, as a step of its own in the box's undo history (a line edit's paste of the X11
// selection joins the typing before it, as the line edit's own does), the cursor after it and in
// view. False, with the box unchanged, when the clipboard holds no text or `box` takes no paste
// (read-only, disabled, no text box).
bool paste_plain_text(QWidget* box, QClipboard::Mode mode = QClipboard::Clipboard);

}  // namespace sorvik::ui
