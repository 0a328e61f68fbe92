/*
 * Reads the sample file whole and strictly as UTF-8, keeping a missing file apart from one that
 * cannot be read or decoded.
 */
#include "shared/copy_sample_file.h"

#include <QFile>
#include <QStringDecoder>

namespace sorvik {

CopySampleRead read_last_copy_question(const QString& path) {
    CopySampleRead out;
    QFile file(path);
    if (!file.exists()) return out;
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = CopySampleRead::Status::Unreadable;
        out.error = file.errorString();
        return out;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no way to report a failure itself and may return part of the file, so the error
    // state is asked separately.
    if (file.error() != QFileDevice::NoError) {
        out.status = CopySampleRead::Status::Unreadable;
        out.error = file.errorString();
        return out;
    }
    // Stateless makes a sequence cut off at the end of the file an error instead of input to be
    // continued.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        out.status = CopySampleRead::Status::Unreadable;
        out.error = QStringLiteral("'utf-8' codec can't decode the file");
        return out;
    }
    out.status = CopySampleRead::Status::Loaded;
    out.text = std::move(text);
    return out;
}

}  // namespace sorvik
