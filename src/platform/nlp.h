// A small English part-of-speech pipeline: a tokenizer and a tagger over a lexicon of
// words with the log-probability of each word under each tag, with tag priors, mapped to
// Universal POS tags ("PROPN", "NOUN", "VERB", "DET", "PUNCT", ...).
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace sorvik::platform {

struct NlpToken {
    QString text;
    QString pos;  // coarse Universal POS tag
    QString tag;  // the lexicon's fine tag (Penn Treebank)
};

class NlpPipeline {
public:
    virtual ~NlpPipeline() = default;
    // Loads the lexicon file and the tag n-gram file "wsj.wp39.tri.ngrambin" beside it;
    // nothing (and `error` set, naming the file) when either is missing or unreadable.
    static std::unique_ptr<NlpPipeline> load(const QString& lexicon_path, QString* error);
    virtual std::vector<NlpToken> analyse(const QString& text) const = 0;
};

}  // namespace sorvik::platform
