// The development server's reader of Debian's WordNet files (wordnet-base, copied into the
// build's assets): the facts below are read off the package's own files (index.*, data.*,
// *.exc, cntlist.rev), not off the reader.
#include "items_support.h"
#include "more_passages.h"

#include "devserver/items_lexicon.h"
#include "devserver/wordnet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace sorvik;
using dev::wordnet::Database;
using dev::wordnet::Pos;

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
    // The server answers on several threads; the lexicon is read by all of them at once.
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
    // In data.adj "pleasant" (affording pleasure) is near "enjoyable" (affording satisfaction or
    // pleasure) and "young" (in an early period of life) near "teenage" (being of the age 13
    // through 19): the first says what the word says, the second narrows it ("young trees").
    REQUIRE_WORDNET(wordnet);
    using dev::items::WordClass;
    const auto pleasant = dev::items::word_entry(QStringLiteral("pleasant"), WordClass::Adjective);
    ASSERT_TRUE(pleasant.has_value());
    EXPECT_TRUE(pleasant->synonyms.contains(QStringLiteral("enjoyable"))) << pleasant->synonyms.join(QLatin1Char(',')).toStdString();
    const auto young = dev::items::word_entry(QStringLiteral("young"), WordClass::Adjective);
    ASSERT_TRUE(young.has_value());
    for (const QString& narrower : {QStringLiteral("teenage"), QStringLiteral("adolescent"), QStringLiteral("teen")}) {
        EXPECT_FALSE(young->synonyms.contains(narrower)) << young->synonyms.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(young->related_synonyms.contains(narrower)) << young->related_synonyms.join(QLatin1Char(',')).toStdString();
    }
}
