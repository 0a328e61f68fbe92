// The table from a text key to its shaping function (the regular type sheets' functions of
// question_shaping.h and the set pages' of set_shaping.h), and shape_question(), the calling
// contract the page writers share (lookup, call, failure path).
#pragma once

#include "export/question_shaping.h"

#include <map>

namespace sorvik {

// The table from shaping key to function. Built on first use, so it is safe to reach from
// anywhere after start-up; the set pages' keys ("…_편집_실모", "…_편집_기출") join it in
// build_function_map() of shaping_table.cpp.
class ShapingTable {
public:
    const ShapingEntry* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    const std::map<QString, ShapingEntry>& entries() const;
};

inline constexpr ShapingTable FUNCTION_MAP{};

// One shaping call as the page writers make it.
struct ShapingOutcome {
    enum class Status {
        Shaped,    // question holds the function's result
        Failed,    // the function threw; error logged; question holds the row's passage
                   // number, passage, answer and explanation with an empty line and body
        Skipped,   // the function refused the row (logged); write nothing for it
        NotFound,  // no such key (logged); leave the row out
    };
    Status status = Status::NotFound;
    ShapedQuestion question;
};

ShapingOutcome shape_question(const QString& function_name, const ShapingInput& row,
                              ShapingContext& context);

}  // namespace sorvik
