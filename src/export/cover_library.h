// The library of book covers: the .docx templates in the covers folder, a PNG picture of each
// cover's first page beside it (made once through LibreOffice's headless converter and
// poppler, or drawn as a placeholder when that fails), and the import, delete and reset steps
// of the cover window. Plain code without widgets: the window shows the boxes it returns.
#pragma once

#include "export/converter.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sorvik::booklet {

inline const QString COVERS_FOLDER_MISSING = QStringLiteral("Bookcovers folder not found: ");

// One cover of the library: its .docx and the PNG beside it.
struct CoverEntry {
    QString docx;
    QString png;
    bool operator==(const CoverEntry&) const = default;
};

// The .docx path with its suffix replaced: "X.DOCX" gives "X.png" and "X.pdf".
QString thumbnail_path_of(const QString& docx);
QString pdf_path_of(const QString& docx);

// The covers of a folder: files ending in ".docx" in any letter case, not starting with "~$".
// Sorted by the file name without suffix, in code-point order (the strip's order).
std::vector<CoverEntry> cover_entries(const QString& folder);

// The converter: the first of "soffice", "libreoffice" on the search path, else the macOS
// application's path (which may not exist).
QString cover_converter_program();

// Makes the missing thumbnails of the folder (in one converter run) and gives every cover with
// its PNG, in the strip's order. Nothing when the folder does not exist (`error` gets "Bookcovers folder not
// found: «folder»") or a placeholder could not be saved (`error` says why).
std::optional<std::vector<CoverEntry>> generate_thumbnails_for_docx(const QString& folder, QString* error = nullptr);

// Page 1 of the cover at `dpi` as the PNG: LibreOffice converts it to the PDF beside it (the
// old PDF is removed first, so a run that writes nothing cannot show an older page), poppler
// renders the page. Every failure draws the placeholder instead. False only when no PNG could
// be saved.
bool docx_first_page_to_image(const QString& docx, const QString& png, int dpi = 200, QString* error = nullptr);

// The same for several covers of one folder in a single run of the converter, whose start is
// nearly all the time a conversion takes. A run that fails or times out (the time-out grows
// with the number of covers) gives every one of them the placeholder.
bool make_thumbnails(const std::vector<CoverEntry>& covers, int dpi = 200, QString* error = nullptr);

// White RGB picture with the cover's file stem (NFC) drawn in black, NanumGothic at pixel size
// 70 (Qt's default font when the font file is missing), centred by its bounding box.
QImage placeholder_image(const QString& docx, QSize size = QSize(600, 800));
bool create_placeholder_image(const QString& docx, const QString& png, QSize size = QSize(600, 800),
                              QString* error = nullptr);

// The picture a cover button shows: the PNG scaled to `size`. Scaled copies are kept for the
// life of the program, keyed by path, size and modification time, so a second opening of the
// window decodes nothing.
QImage cover_button_image(const QString& png, QSize size = QSize(140, 200));

// ---- the title-row steps; what they tell the user

enum class CoverMessageKind { Info, Error };

struct CoverMessage {
    CoverMessageKind kind = CoverMessageKind::Info;
    QString title;
    QString text;
};

struct CoverStepResult {
    bool changed = false;                 // the folder changed: refresh the strip
    std::optional<CoverMessage> message;  // the box to show, if any
};

// Import of a chosen file (an empty path is a cancelled dialog). A file that cannot serve as a
// cover (see cover_refusal) is refused at once, with the reason. `ask_replace(title, text)`
// asks whether an existing cover of that name goes. An existing cover stays as it was until
// the new one has its thumbnail.
CoverStepResult import_book_cover(const QString& source, const QString& covers_dir,
                                  const std::function<bool(const QString&, const QString&)>& ask_replace);

// Removes the cover, its PNG and its PDF after `confirm(title, text)`.
CoverStepResult delete_book_cover(const QString& docx, const QString& png,
                                  const std::function<bool(const QString&, const QString&)>& confirm);

// Empties the covers folder and copies the shipped covers back, after `confirm(title, text)`.
// Nothing is deleted unless the shipped covers are there; entries that could not be deleted or
// copied are named in an "Error" box.
CoverStepResult reset_covers(const QString& covers_dir, const QString& defaults_dir,
                             const std::function<bool(const QString&, const QString&)>& confirm);

}  // namespace sorvik::booklet
