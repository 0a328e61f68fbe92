// A cover template as the start of a booklet. The booklet's first question section may be set
// in two columns and gets the booklet's margins; none of that may reach the cover page, so the
// cover always ends in a section of its own, whatever the template holds: one made in Word or
// in another office suite, a booklet of this program, or a cover that is one section long.
#pragma once

#include "export/document_styles.h"
#include "platform/docx.h"

#include <QString>
#include <optional>

namespace sorvik::booklet {

// Why a cover template whose XML nests deeper than the .docx layer reads (its file name, the
// limit) cannot be opened.
inline const QString COVER_TOO_DEEP_TEXT =
    QStringLiteral("표지 파일 '%1'을(를) 열 수 없습니다: 문서 안의 요소가 %2단계보다 깊이 겹쳐 있습니다. "
                   "손상되었거나 잘못 만들어진 파일입니다.");

// Why a cover template that the export finds but cannot read (its file name) cannot be opened,
// and what the teacher can do; the reason of the .docx layer follows it.
inline const QString COVER_UNREADABLE_TEXT =
    QStringLiteral("표지 파일 '%1'을(를) 열 수 없습니다. 파일을 읽을 권한이 없거나, 손상되었거나, Word 문서(.docx)가 아닙니다. "
                   "'편집 옵션'에서 다른 표지를 고르거나, 표지를 Word에서 다시 저장한 뒤 다시 추가해 주세요.");

// Opens the cover template as the booklet's base document:
// - When a run of its last three paragraphs holds a page break, the blank paragraphs after it
//   are removed (a paragraph holding a page break stays).
// - The cover ends in a one-column section; each of its sections keeps the template's page
//   size, orientation and margins.
// - The booklet goes on in the document's last section, empty, one column, starting on the
//   next page; its paper and margins are the booklet's to set (the export sets A4 portrait).
//   The cover's last paragraph closes the cover's section (a page break at its very end is
//   dropped: the section break starts the page); a cover that already closes a section of its
//   own is kept as it is, only a booklet section that would start on the cover's page being
//   moved to the next one.
// Throws docx::DocxError when the file is no readable Word document, or when a part that the
// booklet would copy unread is no XML (COVER_TOO_DEEP_TEXT when it nests too deeply).
platform::docx::Document open_cover_document(const QString& path);

// open_cover_document for a booklet being exported: a file it cannot read is said in the
// teacher's words (COVER_UNREADABLE_TEXT, then the layer's reason in brackets on a line of its
// own), thrown as a docx::DocxError.
platform::docx::Document open_cover_to_print(const QString& path);

// What every booklet's document gets before its questions, on a cover or a blank page: the
// booklet's styles (define_styles) and the settings that keep justified lines ending in a line
// break from being spread letter by letter, whatever the cover template says. Throws what
// define_styles throws, and docx::DocxError for a settings part that cannot be read.
void prepare_booklet_document(platform::docx::Document& doc, const StyleLayout& layout);

// Why the file cannot serve as a booklet's cover, or nothing when it can. It is opened as the
// export opens it (open_cover_to_print: a file it cannot read is said in the same words),
// prepared as every booklet is, and what it gives must save and read back.
std::optional<QString> cover_refusal(const QString& path);

}  // namespace sorvik::booklet
