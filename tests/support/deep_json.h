// JSON texts nested far deeper than any the program writes, as a damaged file or a hostile answer holds them.
#pragma once

#include <QByteArray>
#include <string>

namespace sorvik::test {

// `levels` arrays, one inside the other: "[[[…]]]".
inline std::string nested_arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// An object whose one key holds `levels` nested arrays: {"key": [[[…]]]}. 100,000 levels are about 200 KB.
inline QByteArray object_with_nested(const char* key, int levels = 100000) {
    return QByteArray::fromStdString("{\"" + std::string(key) + "\": " + nested_arrays(levels) + "}");
}

}  // namespace sorvik::test
