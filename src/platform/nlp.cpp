#include "platform/nlp.h"

namespace sorvik::platform {
std::unique_ptr<NlpPipeline> NlpPipeline::load(const QString& lexicon_path, QString* error) {
    if (error) *error = QStringLiteral("tagger not built yet: %1").arg(lexicon_path);
    return nullptr;
}
}  // namespace sorvik::platform
