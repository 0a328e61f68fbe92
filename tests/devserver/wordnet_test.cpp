// The development server's reader of Debian's WordNet files (wordnet-base, copied into the
// build's assets): the facts below are read off the package's own files (index.*, data.*,
// *.exc, cntlist.rev), not off the reader.
#include "items_support.h"
#include "more_passages.h"

#include "devserver/items_lexicon.h"
#include "devserver/wordnet.h"
#include "shared/logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using namespace sorvik;
using dev::wordnet::Database;
using dev::wordnet::Pos;

namespace {

// The build's copy of the installed files, and one of them read whole.
QString installed_folder() { return QDir(QString::fromUtf8(SORVIK_BUILD_DIR)).filePath(QStringLiteral("assets/wordnet")); }

QByteArray installed(const QString& name) {
    QFile f(QDir(installed_folder()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The build's copy of the files; a test without them fails: the server has no lexicon then.
#define REQUIRE_WORDNET(db)                    \
    const Database* db = Database::shared(); \
    ASSERT_NE(db, nullptr) << "WordNet is not in the build's assets (Debian package wordnet-base)"

TEST(WordNet, BaseFormsComeFromTheExceptionListsAndTheRegularEndings) {
    REQUIRE_WORDNET(wordnet);
    const Database& db = *wordnet;
    const struct {
        const char* word;
        Pos pos;
        const char* base;
    } cases[] = {
        {"went", Pos::Verb, "go"},         // verb.exc
        {"brought", Pos::Verb, "bring"},   // verb.exc
        {"leaves", Pos::Noun, "leaf"},     // noun.exc
        {"children", Pos::Noun, "child"},  // noun.exc
        {"better", Pos::Adjective, "good"},  // adj.exc
        {"cooler", Pos::Adjective, "cool"},  // the regular "-er"
        {"erupts", Pos::Verb, "erupt"},      // the regular "-s"
        {"volcanoes", Pos::Noun, "volcano"},  // the regular "-es"
    };
    for (const auto& c : cases)
        EXPECT_TRUE(db.base_forms(QString::fromLatin1(c.word), c.pos).contains(QString::fromLatin1(c.base)))
            << c.word << " → " << db.base_forms(QString::fromLatin1(c.word), c.pos).join(QLatin1Char(',')).toStdString();
    // The irregular forms of a base form, none for a verb whose forms follow the rules.
    EXPECT_TRUE(db.irregular_forms(QStringLiteral("bring"), Pos::Verb).contains(QStringLiteral("brought")));
    EXPECT_TRUE(db.irregular_forms(QStringLiteral("walk"), Pos::Verb).isEmpty());
    // A word the index does not hold has no base form.
    EXPECT_TRUE(db.base_forms(QStringLiteral("zqxv"), Pos::Noun).isEmpty());
}

TEST(WordNet, SensesComeInTheIndexsOrderWithTheirCountsFramesAndDefinitions) {
    REQUIRE_WORDNET(wordnet);
    const Database& db = *wordnet;
    // bank, noun: first "sloping land (…)", with quoted examples after it in the gloss.
    const QList<dev::wordnet::Synset> bank = db.senses(QStringLiteral("bank"), Pos::Noun);
    ASSERT_EQ(bank.size(), 10);
    EXPECT_EQ(bank[0].offset, 9213565);
    EXPECT_EQ(bank[0].definition(), QStringLiteral("sloping land (especially the slope beside a body of water)"));
    EXPECT_TRUE(bank[0].gloss.contains(QStringLiteral("\"they pulled the canoe up on the bank\"")));
    EXPECT_EQ(db.senses(QStringLiteral("messy"), Pos::Adjective).value(0).definition(), QStringLiteral("dirty and disorderly"));
    // remember, verb: its first sense tagged 106 times (cntlist.rev "remember%2:31:00:: 1 106"),
    // its synset with "recall" and "recollect".
    const dev::wordnet::Synset first = db.senses(QStringLiteral("remember"), Pos::Verb).value(0);
    const int own = first.word_index(QStringLiteral("remember"));
    ASSERT_GE(own, 0);
    EXPECT_EQ(first.words[own].tag_count, 106);
    EXPECT_GE(first.word_index(QStringLiteral("recall")), 0);
    EXPECT_GE(first.word_index(QStringLiteral("recollect")), 0);
    // give, verb: its first sense takes "Somebody ----s somebody something" (frame 14).
    const dev::wordnet::Synset give = db.senses(QStringLiteral("give"), Pos::Verb).value(0);
    EXPECT_TRUE(give.frames_of(give.word_index(QStringLiteral("give"))).contains(14));
    // Collocations are held as one lemma, with a blank or an underscore.
    EXPECT_TRUE(db.has(QStringLiteral("go out"), Pos::Verb));
    EXPECT_TRUE(db.has(QStringLiteral("go_out"), Pos::Verb));
    EXPECT_FALSE(db.has(QStringLiteral("go outside of"), Pos::Verb));
}

TEST(WordNet, AFolderWithoutTheFilesIsNoDatabaseAndSaysWhichFileIsMissing) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QString why;
    EXPECT_EQ(Database::open(empty.path(), &why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("index.")) || why.contains(QStringLiteral("data.")) || why.contains(QStringLiteral(".exc")))
        << why.toStdString();
    // One file short is as good as none.
    QTemporaryDir partial;
    ASSERT_TRUE(partial.isValid());
    const QString source = QDir(QString::fromUtf8(SORVIK_BUILD_DIR)).filePath(QStringLiteral("assets/wordnet"));
    for (const QString& name : QDir(source).entryList(QDir::Files))
        if (name != QStringLiteral("cntlist.rev")) { ASSERT_TRUE(QFile::copy(QDir(source).filePath(name), partial.filePath(name))) << name.toStdString(); }
    EXPECT_EQ(Database::open(partial.path(), &why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("cntlist.rev"))) << why.toStdString();
    EXPECT_NE(Database::open(source, &why), nullptr) << why.toStdString();
}

TEST(WordNet, ItemsMadeOnSeveralThreadsAtOnceAreTheItemsMadeOnOne) {
    // The server answers on several threads; the lexicon is read by all of them at once. Without
    // it the items are made without synonyms on every thread alike, and the test would pass.
    REQUIRE_WORDNET(wordnet);
    const QStringList types = {QStringLiteral("동반의어_Normal"), QStringLiteral("어휘2단계_Hard"), QStringLiteral("영영정의_Normal"),
                               QStringLiteral("내용일치_Normal")};
    std::vector<std::pair<QString, QString>> jobs;
    for (const auto* p : test::more_passages::kAll)
        for (const QString& t : types) jobs.emplace_back(t, p->text);
    std::vector<QString> alone;
    for (const auto& [type, passage] : jobs) alone.push_back(test::items::item(type, passage));
    std::vector<QString> together(jobs.size());
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (std::size_t i = k; i < jobs.size(); i += 4) together[i] = test::items::item(jobs[i].first, jobs[i].second);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(together[i], alone[i]) << jobs[i].first.toStdString();
}

TEST(WordNet, AnAdjectiveTakesTheNearWordsThatSayWhatItSaysNotNarrowerOnes) {
    // In data.adj "dangerous" (involving or causing danger or risk) is near "risky" (involving risk or
    // danger) and "young" (in an early period of life) near "teenage" (being of the age 13
    // through 19): the first says what the word says, the second narrows it ("young trees").
    // ("pleasant", 즐거운 and 쾌적한, is near "enjoyable" too, but the word list gives "enjoyable"
    // only the first of its meanings, so it stands for "pleasant" in no sentence.)
    REQUIRE_WORDNET(wordnet);
    using dev::items::WordClass;
    const auto dangerous = dev::items::word_entry(QStringLiteral("dangerous"), WordClass::Adjective);
    ASSERT_TRUE(dangerous.has_value());
    EXPECT_TRUE(dangerous->synonyms.contains(QStringLiteral("risky"))) << dangerous->synonyms.join(QLatin1Char(',')).toStdString();
    const auto young = dev::items::word_entry(QStringLiteral("young"), WordClass::Adjective);
    ASSERT_TRUE(young.has_value());
    for (const QString& narrower : {QStringLiteral("teenage"), QStringLiteral("adolescent"), QStringLiteral("teen")}) {
        EXPECT_FALSE(young->synonyms.contains(narrower)) << young->synonyms.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(young->related_synonyms.contains(narrower)) << young->related_synonyms.join(QLatin1Char(',')).toStdString();
    }
}

TEST(WordNet, EveryLineOfTheInstalledFilesIsReadWhole) {
    // The checks of a damaged line must let every line of the real files through: each lemma of
    // an index file has as many senses as its line counts, and nothing is logged as damaged.
    REQUIRE_WORDNET(wordnet);
    auto log = std::make_shared<MemoryLogHandler>();
    root_logger().add_handler(log);
    const std::pair<const char*, Pos> classes[] = {{"noun", Pos::Noun}, {"verb", Pos::Verb}, {"adj", Pos::Adjective}, {"adv", Pos::Adverb}};
    int lemmas = 0;
    for (const auto& [name, pos] : classes) {
        for (const QByteArray& line : installed(QStringLiteral("index.") + QLatin1String(name)).split('\n')) {
            if (line.isEmpty() || line.startsWith("  ")) continue;  // the licence
            const QList<QByteArray> fields = line.split(' ');
            const QString lemma = QString::fromUtf8(fields[0]);
            const int count = fields.value(2).toInt();
            ASSERT_EQ(wordnet->senses(lemma, pos).size(), count) << name << ' ' << lemma.toStdString();
            ++lemmas;
        }
    }
    root_logger().remove_handler(log);
    EXPECT_GT(lemmas, 140000);
    EXPECT_TRUE(log->messages().isEmpty()) << log->messages().join(QLatin1Char('\n')).left(2000).toStdString();
}

namespace {

// One line of the installed files, damaged. The line is a lemma's line of an index file, the line
// of a lemma's first sense in a data file, or the line of `key` (a sense key of cntlist.rev).
struct Damage {
    const char* name;
    const char* file;
    const char* lemma;
    Pos pos;
    int field;          // the field (from 0) that `value` replaces; -1: the line cut after `cut` fields
    const char* value;  // for a data file, the line keeps its length (its gloss cut or padded), since offsets are bytes
    int cut = 0;        // in a data file only its last line is cut: the file ends inside it
    const char* key = nullptr;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.file << ' ' << d.name; }

// Negative counts, counts that overflow, counts past the line's end, offsets past the file,
// fields that are no numbers, lines cut short. The lines as installed:
//   index.adv   slowly r 2 3 ! \ ; 2 1 00161630 00388494
//   data.adv    00161630 02 r 04 slowly 2 slow 0 easy 2 tardily 0 003 ;u 07075172 n 0000 ! 00085811 r 0101 \ 00980527 a 0101 | …
//               (its last line) 00516492 02 r 01 wrongfully 0 001 \ 01371009 a 0101 | …
//   data.verb   00001740 29 v 04 breathe 0 … 021 (21 pointers) 02 + 02 00 + 08 00 | …   (its frame count is field 97)
//   cntlist.rev slowly%4:02:02:: 1 78
const Damage kDamages[] = {
    {"IndexSynsetCountNegative", "index.adv", "slowly", Pos::Adverb, 2, "-2"},
    {"IndexPointerCountNegative", "index.adv", "slowly", Pos::Adverb, 3, "-9"},
    {"IndexPointerCountOverflowing", "index.adv", "slowly", Pos::Adverb, 3, "2147483647"},
    {"IndexSynsetCountOverflowing", "index.adv", "slowly", Pos::Adverb, 2, "99999999999999999999"},
    {"IndexSynsetCountPastTheLine", "index.adv", "slowly", Pos::Adverb, 2, "5"},
    {"IndexOffsetPastTheDataFile", "index.adv", "slowly", Pos::Adverb, 10, "99999999"},
    {"IndexPointerCountNoNumber", "index.adv", "slowly", Pos::Adverb, 3, "three"},
    {"IndexLineCutShort", "index.adv", "slowly", Pos::Adverb, -1, nullptr, 6},
    {"DataWordCountNegative", "data.adv", "slowly", Pos::Adverb, 3, "-4"},
    {"DataWordCountOverflowing", "data.adv", "slowly", Pos::Adverb, 3, "100000000"},
    {"DataWordCountPastTheLine", "data.adv", "slowly", Pos::Adverb, 3, "0f"},
    {"DataPointerCountNegative", "data.adv", "slowly", Pos::Adverb, 12, "-03"},
    {"DataPointerCountPastTheLine", "data.adv", "slowly", Pos::Adverb, 12, "009"},
    {"DataPointerOffsetPastItsFile", "data.adv", "slowly", Pos::Adverb, 18, "99999999"},
    {"DataWordNumberNoNumber", "data.adv", "slowly", Pos::Adverb, 5, "z"},
    {"DataFrameCountPastTheLine", "data.verb", "breathe", Pos::Verb, 97, "05"},
    {"DataFileEndsInsideItsLastLine", "data.adv", "wrongfully", Pos::Adverb, -1, nullptr, 8},
    {"TagCountNegative", "cntlist.rev", "slowly", Pos::Adverb, 2, "-78", 0, "slowly%4:02:02::"},
};

// The offset of a lemma's first sense, read off the index file's line.
QByteArray first_sense(const char* lemma, Pos pos) {
    const char* const names[] = {"noun", "verb", "adj", "adv"};
    for (const QByteArray& line : installed(QStringLiteral("index.") + QLatin1String(names[static_cast<int>(pos)])).split('\n'))
        if (line.startsWith(QByteArray(lemma) + ' ')) {
            const QList<QByteArray> f = line.split(' ');
            return f.value(4 + f.value(3).toInt() + 2);
        }
    return {};
}

}  // namespace

class DamagedLine : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLine, IsReadAsAbsentAndLoggedOnceWithItsFileAndLine) {
    REQUIRE_WORDNET(wordnet);
    const Damage& d = GetParam();
    const QString file = QString::fromLatin1(d.file);
    const bool index = file.startsWith(QStringLiteral("index.")), data = file.startsWith(QStringLiteral("data."));
    const QByteArray offset = first_sense(d.lemma, d.pos);
    ASSERT_EQ(offset.size(), 8) << d.lemma;
    const QByteArray key = d.key ? QByteArray(d.key) : index ? QByteArray(d.lemma) : offset;

    // The files in a folder of their own: links to the installed ones, the damaged one a copy.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : QDir(installed_folder()).entryList(QDir::Files))
        if (name != file) {
            ASSERT_TRUE(QFile::link(QDir(installed_folder()).filePath(name), dir.filePath(name))) << name.toStdString();
        }
    QList<QByteArray> lines = installed(file).split('\n');
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith(key + ' '); });
    ASSERT_NE(at, lines.end()) << key.toStdString();
    const int line_number = static_cast<int>(at - lines.begin()) + 1;
    QList<QByteArray> fields = at->split(' ');
    if (d.field >= 0) {
        ASSERT_LT(d.field, fields.size());
        fields[d.field] = d.value;
        QByteArray damaged = fields.join(' ');
        if (data) damaged = damaged.leftJustified(at->size(), ' ', true);
        *at = damaged;
    } else {
        *at = fields.mid(0, d.cut).join(' ');
        if (data) {
            ASSERT_TRUE(std::all_of(at + 1, lines.end(), [](const QByteArray& l) { return l.isEmpty(); })) << "a data file is cut at its end";
            lines.erase(at + 1, lines.end());
        }
    }
    QFile out(dir.filePath(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n'));
    out.close();

    QString why;
    const std::unique_ptr<Database> db = Database::open(dir.path(), &why);
    ASSERT_NE(db, nullptr) << why.toStdString();
    auto log = std::make_shared<MemoryLogHandler>();
    root_logger().add_handler(log);
    const QString lemma = QString::fromLatin1(d.lemma);
    const qint64 synset = offset.toLongLong();
    for (int reading = 0; reading < 2; ++reading) {
        if (index) {
            EXPECT_FALSE(db->has(lemma, d.pos));
            EXPECT_TRUE(db->senses(lemma, d.pos).isEmpty());
        } else if (data) {
            EXPECT_FALSE(db->synset(d.pos, synset).has_value());
            EXPECT_EQ(db->senses(lemma, d.pos).size(), wordnet->senses(lemma, d.pos).size() - 1);
        } else {
            const auto read = db->synset(d.pos, synset);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->words.value(read->word_index(lemma)).tag_count, 0);
        }
    }
    // The rest of the file is read as before.
    EXPECT_EQ(db->senses(QStringLiteral("quickly"), Pos::Adverb).size(), 3);
    EXPECT_EQ(db->senses(QStringLiteral("give"), Pos::Verb).size(), 44);
    root_logger().remove_handler(log);
    const QStringList logged = log->messages();
    ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("%1, line %2:").arg(file).arg(line_number))) << logged[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(WordNet, DamagedLine, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });
