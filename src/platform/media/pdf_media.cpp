// The PDF half of the media module: poppler draws a page.
#include "platform/media/media_parts.h"

#include <memory>
#include <poppler-qt6.h>

namespace sorvik::platform::media {

QImage pdf_first_page(const QString& pdf, int dpi) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    if (!document || document->isLocked() || document->numPages() < 1) return {};
    std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return {};
    return page->renderToImage(dpi, dpi);
}

}  // namespace sorvik::platform::media
