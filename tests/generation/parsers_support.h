// Shared helpers of the parser tests: the realistic result texts of the development server,
// the English pipeline, and a loose text pattern for long cells.
#pragma once

#include "support/english_pipeline.h"

#include "platform/nlp.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace sorvik::test {

// A realistic ResultText from devserver/fixtures/results/, as the server sends it.
inline QString result_fixture(const QString& name) {
    QFile f(QStringLiteral(SORVIK_SOURCE_DIR "/devserver/fixtures/results/") + name + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing fixture %1>").arg(name);
    return QString::fromUtf8(f.readAll());
}

// The marker that joins the pieces of a cell pattern.
inline const QString kAnyText = QStringLiteral("⟨…⟩");

// A cell pattern is the exact text, or pieces joined by ⟨…⟩: the first piece starts the
// text, the last ends it, and those between appear in order.
inline bool matches_pattern(const QString& actual, const QString& pattern) {
    const QStringList pieces = pattern.split(kAnyText);
    if (pieces.size() == 1) return actual == pattern;
    if (!actual.startsWith(pieces.first())) return false;
    qsizetype pos = pieces.first().size();
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        const qsizetype at = actual.indexOf(pieces.at(i), pos);
        if (at < 0) return false;
        pos = at + pieces.at(i).size();
    }
    return actual.size() - pieces.last().size() >= pos && actual.endsWith(pieces.last());
}

}  // namespace sorvik::test
