// The option file of the per-type option dialogs (read, merge, reset), the range check and the
// launchers' choice of passage numbers, called directly. Every write is compared byte for byte
// with what the system Python's json module makes of the same change.
#include "options/question_options.h"

#include "support/python_peer.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::options;
using ojson = nlohmann::ordered_json;

namespace {

// A missing file and an empty one both give an empty array, so a comparison with non-empty
// expected bytes fails in either case.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Puts down any bytes as they are, broken JSON and invalid UTF-8 included, which the option writer
// itself could not produce. Missing parent folders are made first.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The dialog's save as Python does it: the old file's object (or {} when it is missing or not a
// JSON object), the keys set, json.dumps(..., ensure_ascii=False, indent=4).
const char* const kPyMerge = R"(
import json, sys
old = sys.stdin.buffer.read()
try:
    data = json.loads(old.decode('utf-8'))
    if not isinstance(data, dict):
        data = {}
except Exception:
    data = {}
prefix = sys.argv[1]
ranges = json.loads(sys.argv[2])
mode = json.loads(sys.argv[3])
if ranges is not None:
    for suffix, value in zip(['normal_min_val', 'normal_max_val', 'hard_min_val', 'hard_max_val'], ranges):
        data[prefix + suffix] = value
if mode is not None:
    data[prefix + 'mode'] = mode
elif prefix + 'mode' not in data:
    data[prefix + 'mode'] = 1
sys.stdout.buffer.write(json.dumps(data, ensure_ascii=False, indent=4).encode('utf-8'))
)";

// Gives the bytes save_option_values() is expected to write for the same input. The old file goes
// through stdin as raw bytes, so invalid input reaches Python unaltered; ranges and mode go as
// JSON arguments. An absent one becomes null and then None: no ranges leaves the range keys alone,
// no mode keeps the stored mode or adds 1.
QByteArray python_merge(const QByteArray& old, const QString& prefix, const std::optional<RangeTexts>& r,
                        std::optional<int> mode) {
    ojson ranges = nullptr;
    if (r) ranges = ojson::array({r->normal_min.toStdString(), r->normal_max.toStdString(), r->hard_min.toStdString(),
                                  r->hard_max.toStdString()});
    const ojson m = mode ? ojson(*mode) : ojson(nullptr);
    const test::PeerResult py = test::run_python(
        kPyMerge, {prefix, QString::fromStdString(ranges.dump()), QString::fromStdString(m.dump())}, old);
    // A crashed script would otherwise show only as a puzzling difference in bytes; its error
    // output is printed here.
    EXPECT_EQ(py.exit_code, 0) << py.err.toStdString();
    return py.out;
}

// Calls the option file functions without a dialog, each test on its own temporary home.
class OptionFile : public ::testing::Test {
protected:
    test::TempHome home;
    // Members are initialised in order of declaration, so home must stay above this line to be in
    // place when the path is worked out.
    QString path = make_questions_options_file();
};

const RangeTexts k추론Defaults{"10", "15", "17", "22"};

TEST_F(OptionFile, LoadGivesDefaultsForMissingFileKeyOrBrokenFile) {
    // No file.
    OptionValues v = load_option_values(path, "추론", k추론Defaults);
    EXPECT_EQ(v.ranges, k추론Defaults);
    EXPECT_EQ(v.mode, 1);

    // Present keys as stored ("07" stays), missing keys their defaults.
    write_bytes(path, R"({"추론normal_min_val": "07", "추론hard_max_val": "30", "추론mode": 2, "빈칸추론mode": 1})");
    // Mode 2 also shows that keys are matched whole: 빈칸추론mode ends in 추론mode, and a loose match
    // could pick up its 1.
    v = load_option_values(path, "추론", k추론Defaults);
    EXPECT_EQ(v.ranges, (RangeTexts{"07", "15", "17", "30"}));
    EXPECT_EQ(v.mode, 2);
    // 추론불가 shares no key with 추론.
    v = load_option_values(path, "추론불가", k추론Defaults);
    // The prefix 추론불가 starts with 추론, yet none of the values stored for 추론 may show through.
    EXPECT_EQ(v.ranges, k추론Defaults);
    EXPECT_EQ(v.mode, 1);

    // Not JSON, not an object, not UTF-8: all defaults.
    for (const QByteArray& broken : {QByteArray("{\"추론mode\": 2,"), QByteArray("[1, 2]"), QByteArray("\"text\""),
                                      QByteArray("{\"\xff\xfe\": 1, \"추론mode\": 2}")}) {
        write_bytes(path, broken);
        v = load_option_values(path, "추론", k추론Defaults);
        EXPECT_EQ(v.ranges, k추론Defaults) << broken.toStdString();
        EXPECT_EQ(v.mode, 1) << broken.toStdString();
    }

    // A mode other than 1 or 2 counts as missing, a huge number that int would wrap into 2 too.
    for (const char* mode : {"4294967298", "-4294967294", "3", "0", "2.5", "1e300", "\"7\"", "null"}) {
        write_bytes(path, QByteArray("{\"추론mode\": ") + mode + "}");
        EXPECT_EQ(load_option_values(path, "추론", k추론Defaults).mode, 1) << mode;
    }
    // The value counts, not its JSON type: a whole-valued float and a text with blanks around the
    // digit are both read as 2.
    for (const char* mode : {"2", "2.0", "\"2\"", "\" 2 \""}) {
        write_bytes(path, QByteArray("{\"추론mode\": ") + mode + "}");
        EXPECT_EQ(load_option_values(path, "추론", k추론Defaults).mode, 2) << mode;
    }
}

TEST_F(OptionFile, SaveWritesExactlyTheDialogsKeysAsPythonWould) {
    const RangeTexts r{"10", "15", "17", "22"};
    QString error;
    ASSERT_TRUE(save_option_values(path, "추론", r, 1, &error)) << error.toStdString();
    const QByteArray bytes = read_bytes(path);
    // Empty old bytes are not JSON, so the script starts from an empty object, just as the save
    // does without a file.
    EXPECT_EQ(bytes, python_merge({}, "추론", r, 1));
    const ojson doc = ojson::parse(bytes.toStdString());
    ASSERT_EQ(doc.size(), 5u);
    const std::vector<std::string> keys = {"추론normal_min_val", "추론normal_max_val", "추론hard_min_val",
                                           "추론hard_max_val", "추론mode"};
    std::size_t i = 0;
    // Order is part of the format: the four range keys, then the mode.
    for (auto it = doc.begin(); it != doc.end(); ++it, ++i) EXPECT_EQ(it.key(), keys[i]);
    EXPECT_TRUE(doc["추론normal_min_val"].is_string());
    EXPECT_TRUE(doc["추론mode"].is_number_integer());
    EXPECT_EQ(doc["추론mode"], 1);
}

// Saves over a file of other writers: their keys keep values and places, the dialog's keys
// are set in place or appended, and the bytes are Python's.
TEST_F(OptionFile, SaveMergesInPlaceAndKeepsOtherKeys) {
    struct Case {
        const char* name;
        QByteArray old;
        QString prefix;
        // Without a value the save must leave the range keys of the prefix untouched.
        std::optional<RangeTexts> ranges;
        // Without a value a stored mode stays as it is, and 1 is added only if there is none.
        std::optional<int> mode;
    };
    // Deliberately awkward content for a rewrite: nested values, a float, null, non-ASCII text, an
    // escaped quote, newline and tab, and a layout unlike the one written. The raw string keeps
    // the backslashes as JSON escapes.
    const QByteArray others = R"({
  "내용일치normal_min_val": "12", "내용일치mode": 2, "요지mode": 2,
  "빈칸추론hard_min_val": "6", "기타": {"목록": [1, 2.5, true, null, "한글 \"따옴표\"\n줄\t탭"]},
  "빈칸추론mode": 1, "zz": -3
})";
    // The first case mixes both kinds of change: 빈칸추론hard_min_val and 빈칸추론mode exist and change
    // where they stand, while the other three keys are added after "zz". The last two start from
    // content that is no object, which is replaced instead of merged.
    const std::vector<Case> cases = {
        {"blank among others", others, "빈칸추론", RangeTexts{"2", "07", "-5", "3"}, 2},
        {"content match keeps stored mode", others, "내용일치", RangeTexts{"12", "18", "0", "0"}, std::nullopt},
        {"content match without mode", "{}", "내용일치", RangeTexts{"10", "20", "15", "25"}, std::nullopt},
        {"gist mode only", others, "요지", std::nullopt, 1},
        {"broken file replaced", "{not json", "추론불가", RangeTexts{"1", "2", "3", "4"}, 2},
        {"array replaced", "[\"추론mode\"]", "추론", RangeTexts{"1", "2", "3", "4"}, 1},
    };
    for (const Case& c : cases) {
        write_bytes(path, c.old);
        QString error;
        ASSERT_TRUE(save_option_values(path, c.prefix, c.ranges, c.mode, &error)) << c.name << error.toStdString();
        // Both sides start from the same c.old, so any difference comes from the merge or the
        // formatting.
        EXPECT_EQ(read_bytes(path), python_merge(c.old, c.prefix, c.ranges, c.mode)) << c.name;
    }
    // The stored 내용일치mode 2 stayed 2 and in its place.
    write_bytes(path, others);
    // The error argument may be left out.
    ASSERT_TRUE(save_option_values(path, "내용일치", RangeTexts{"12", "18", "15", "20"}, std::nullopt));
    const ojson doc = ojson::parse(read_bytes(path).toStdString());
    EXPECT_EQ(doc["내용일치mode"], 2);
    EXPECT_EQ(doc.begin().key(), "내용일치normal_min_val");
    EXPECT_EQ(std::next(doc.begin()).key(), "내용일치mode");
    EXPECT_EQ(doc["요지mode"], 2);
}

TEST_F(OptionFile, FailedWriteSaysWhy) {
    // A folder stands where the file would be: nothing can replace it.
    ASSERT_TRUE(QDir().mkpath(path + "/inner"));
    QString error;
    EXPECT_FALSE(save_option_values(path, "추론", k추론Defaults, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the next check proves write_default_options() sets its own message and does
    // not pass on the first one.
    error.clear();
    EXPECT_FALSE(write_default_options(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed writes must not have cleared away what stood at the path.
    EXPECT_TRUE(QFileInfo(path + "/inner").isDir());

    // A folder that cannot be made: a file stands where app_data_dir would be.
    const QString blocked = home.path() + "/blocked/make_questions_options.json";
    // With a plain file named "blocked", the folder of the same name that the option path needs
    // cannot be created.
    write_bytes(home.path() + "/blocked", "file");
    error.clear();
    EXPECT_FALSE(save_option_values(blocked, "추론", k추론Defaults, 1, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(OptionFile, ResetWritesTheTwentyOneKeysAsPythonWould) {
    // Neither entry may survive: a reset replaces the file, where a save would have kept 기타.
    write_bytes(path, R"({"기타": 1, "빈칸추론mode": 2})");
    ASSERT_TRUE(write_default_options(path));
    const test::PeerResult py = test::run_python(R"(
import json, sys
d = {}
for p, r in [('빈칸추론', ['1', '4', '5', '10']), ('추론불가', ['10', '15', '17', '22']),
             ('추론', ['10', '15', '17', '22']), ('내용일치', ['10', '20', '15', '25'])]:
    for s, v in zip(['normal_min_val', 'normal_max_val', 'hard_min_val', 'hard_max_val'], r):
        d[p + s] = v
    d[p + 'mode'] = 1
d['요지mode'] = 1
sys.stdout.buffer.write(json.dumps(d, ensure_ascii=False, indent=4).encode('utf-8'))
)");
    ASSERT_EQ(py.exit_code, 0) << py.err.toStdString();
    EXPECT_EQ(read_bytes(path), py.out);
    // Four prefixes with four range values and a mode each make 20, and 요지mode is the 21st.
    EXPECT_EQ(default_options_object().size(), 21u);
    // Then the 내용일치 dialog sees what the reset wrote, not its own defaults.
    const OptionValues v = load_option_values(path, "내용일치", RangeTexts{"10", "15", "15", "20"});
    EXPECT_EQ(v.ranges, (RangeTexts{"10", "20", "15", "25"}));
}

TEST(RangeCheck, WholeNumbersAndMaxBelowMin) {
    using R = RangeCheck::Result;
    struct Case {
        const char* min;
        const char* max;
        R result;
        // The value the right-hand box is to be set to; empty unless the result is MaxRaised.
        const char* new_max;
    };
    // Values are compared as numbers, so " 7 " against "07" is valid. A raised max is the min in
    // plain form: "07" over "3" gives "7" and "+5" gives "5". Full-width digits are refused. The
    // 20- and 21-digit pairs exceed 64 bits, and comparing them as text would put
    // 99999999999999999999 above 100000000000000000000, so neither shortcut will do.
    const std::vector<Case> cases = {
        {"10", "15", R::Valid, ""},       {" 7 ", "07", R::Valid, ""},     {"-5", "3", R::Valid, ""},
        {"0", "0", R::Valid, ""},         {"+3", "3", R::Valid, ""},       {"-0", "0", R::Valid, ""},
        {"abc", "3", R::NotNumber, ""},   {"3", "", R::NotNumber, ""},     {"1.5", "4", R::NotNumber, ""},
        {"1 2", "4", R::NotNumber, ""},   {"１２", "14", R::NotNumber, ""}, {"--1", "4", R::NotNumber, ""},
        {"20", "15", R::MaxRaised, "20"}, {"15", "12", R::MaxRaised, "15"}, {"07", "3", R::MaxRaised, "7"},
        {"+5", "-4", R::MaxRaised, "5"},  {"-3", "-7", R::MaxRaised, "-3"}, {"-10", "-2", R::Valid, ""},
        {"99999999999999999999", "100000000000000000000", R::Valid, ""},
        {"100000000000000000000", "99999999999999999999", R::MaxRaised, "100000000000000000000"},
    };
    for (const Case& c : cases) {
        const RangeCheck r = check_range(QString::fromUtf8(c.min), QString::fromUtf8(c.max));
        EXPECT_EQ(r.result, c.result) << c.min << " ~ " << c.max;
        EXPECT_EQ(r.new_max, QString::fromUtf8(c.new_max)) << c.min << " ~ " << c.max;
        EXPECT_EQ(r.valid(), c.result == R::Valid);
    }
    EXPECT_EQ(check_range("abc", "1").message, "숫자를 입력해주세요.");
    EXPECT_EQ(check_range("20", "15").message, "우측 값이 좌측 값보다 작습니다. 우측 값을 20으로 설정합니다.");
}

TEST(OptionDialogs, TheThirteenAndTheirLaunchers) {
    ASSERT_EQ(option_dialog_types().size(), 13);
    const OptionDialogKind* han = option_dialog_kind("내용일치(한)");
    ASSERT_TRUE(han);
    EXPECT_EQ(han->class_name, "QuestionOptions내용일치한");
    EXPECT_EQ(han->title(), "내용일치(한) 옵션");
    EXPECT_EQ(han->intro(), "내용일치(한) 세부 옵션을 설정합니다. (모든 문항에 적용됩니다)");
    // The title keeps the (한) but the key prefix does not, which is why this dialog shares its
    // stored values with 내용일치.
    EXPECT_EQ(han->prefix, "내용일치");
    EXPECT_EQ(option_dialog_kind("요지")->defaults, std::nullopt);
    EXPECT_FALSE(option_dialog_kind("순서")->has_confirm());
    EXPECT_EQ(option_dialog_kind("요약")->manual_text, "요약문 수동출제");
    EXPECT_EQ(option_dialog_kind("주제"), nullptr);

    // Two more than the types: 빈칸추론 has a second launcher of the kind FromReview, and 동형문제 has a
    // launcher but is not among the dialog types.
    ASSERT_EQ(launcher_names().size(), 15);
    std::map<LauncherKind, QStringList> by_kind;
    for (const QString& name : launcher_names()) {
        const auto info = launcher_info(name);
        ASSERT_TRUE(info) << name.toStdString();
        // Types gather under their kind in the order of launcher_names(), so the lists below fix
        // that order as well.
        by_kind[info->kind] << info->유형;
    }
    EXPECT_EQ(by_kind[LauncherKind::RangeOrMode], (QStringList{"내용일치", "내용일치(한)", "추론", "추론불가", "요지"}));
    EXPECT_EQ(by_kind[LauncherKind::ManualWithMock], (QStringList{"어휘3단계", "함축의미", "빈칸추론"}));
    EXPECT_EQ(by_kind[LauncherKind::Manual], (QStringList{"순서", "삽입", "요약", "영작1", "영작2"}));
    EXPECT_EQ(by_kind[LauncherKind::FromReview], QStringList{"빈칸추론"});
    EXPECT_EQ(by_kind[LauncherKind::SameForm], QStringList{"동형문제"});
    EXPECT_EQ(launcher_info("내용일치(한)_option")->유형, "내용일치(한)");
    // Neither an unknown type with the usual ending nor another name altogether yields a launcher.
    EXPECT_FALSE(launcher_info("주제_option"));
    EXPECT_FALSE(launcher_info("open_custom_options"));
}

TEST(OptionLaunchers, PassageNumbersFromTheBoxes) {
    using K = LauncherKind;
    struct Case {
        const char* name;
        K kind;
        bool auto_mock;
        bool mock_row;
        const char* box;
        const char* mock_box;
        // Tells apart the two reasons for having no ids: refused means a needed box was empty,
        // while not refused with no ids means this launcher reads no box.
        bool refused;
        std::optional<QString> ids;
    };
    // On the mock tab a ManualWithMock launcher needs both boxes filled but takes its numbers from
    // the mock box: "12" and " 3\n4 " give "3\n4", trimmed only at the ends. A Manual launcher
    // ignores that box even there and stays with "12".
    const std::vector<Case> cases = {
        {"list mode", K::Manual, false, false, "12\n13\n", "", false, QString("12\n13")},
        {"empty box", K::ManualWithMock, false, false, " \n ", "1", true, std::nullopt},
        {"mock tab takes its box", K::ManualWithMock, true, false, "12", " 3\n4 ", false, QString("3\n4")},
        {"mock tab, its box empty", K::ManualWithMock, true, false, "12", "", true, std::nullopt},
        {"mock tab, question box empty", K::ManualWithMock, true, false, "", "3", true, std::nullopt},
        {"order keeps the question box", K::Manual, true, false, "12", "3", false, QString("12")},
        {"composer row reads no box", K::ManualWithMock, false, true, "", "", false, std::nullopt},
        {"range dialog reads no box", K::RangeOrMode, true, false, "", "", false, std::nullopt},
        {"from the editor reads no box", K::FromReview, false, false, "", "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const PassageChoice p = choose_passage_ids(c.kind, c.auto_mock, c.mock_row, c.box, c.mock_box);
        EXPECT_EQ(p.refused, c.refused) << c.name;
        EXPECT_EQ(p.passage_ids, c.ids) << c.name;
    }
    EXPECT_EQ(manual_text_key("12", "빈칸추론"), "12 // 빈칸추론");
    // The level is part of the key, so one passage and type can hold a separate text for each
    // level, apart from the plain entry.
    EXPECT_EQ(manual_text_key_실모("12", "빈칸추론", "Hard"), "12 // 빈칸추론_Hard");
}

}  // namespace
