// The program's real English pipeline, loaded once per test program from the build's assets.
#pragma once

#include "platform/nlp.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

namespace sorvik::test {

inline const platform::NlpPipeline* english_pipeline(QString* error = nullptr) {
    static QString load_error;
    static std::unique_ptr<platform::NlpPipeline> pipeline = [] {
        const QString path = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../assets/nlp/wsj.wp39.poslexR");
        return platform::NlpPipeline::load(path, &load_error);
    }();
    if (error) *error = load_error;
    return pipeline.get();
}

}  // namespace sorvik::test
