// From the corpus's fine tags (Penn Treebank, with "of", "to" and "punc" of their own) to
// Universal POS tags. Some Universal tags depend on the word and its neighbours: forms of
// "be" are AUX, "have" and "do" are AUX before a participle or bare verb, "to" before a verb
// is PART, "not" is PART, a clause-opening "that", "if", "because" is SCONJ.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace sorvik::platform::nlp_detail {

// `keys` are the lower-case token forms and `tags` their fine tags (the corpus's own
// lower-case names); the result holds one Universal tag per token.
std::vector<QString> universal_tags(const std::vector<std::string>& keys, const std::vector<std::string>& tags);

// The Penn Treebank name of a fine tag ("nn" -> "NN", "of" -> "IN", "punc" -> "," ...).
QString penn_tag(const std::string& key, const std::string& tag);

}  // namespace sorvik::platform::nlp_detail
