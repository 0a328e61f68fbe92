/*
 * Runs an English tokenizer and tagger over sentences and compares its words, universal tags and
 * Penn Treebank tags with expected ones. The fixture loads the lexicon from the build directory
 * once and shares the pipeline among its tests through a const pointer. Most tests are tables of
 * sentences, and one measures accuracy on a hand-tagged file. The load test stands outside the
 * fixture, because it makes its own pipelines from missing, shortened and wrong files in a
 * temporary directory.
 */
#include "platform/nlp.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using sorvik::platform::NlpPipeline;
using sorvik::platform::NlpToken;

namespace {

// The base path is global to the process, so the lexicon path is read between the two calls and
// the override is taken back at once. Left in place, it would change the paths that later tests
// get.
QString lexicon_in_build() {
    sorvik::set_base_path_for_tests(QString::fromUtf8(SORVIK_BUILD_DIR));
    QString path = sorvik::nlp_lexicon_path();
    sorvik::set_base_path_for_tests({});
    return path;
}

class NlpTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the model is not loaded again for each
    // test. release() hands the pipeline to the raw static pointer, and from then on
    // TearDownTestSuite has to delete it.
    static void SetUpTestSuite() {
        QString error;
        QElapsedTimer timer;
        timer.start();
        pipeline_ = NlpPipeline::load(lexicon_in_build(), &error).release();
        load_ms_ = timer.elapsed();
        ASSERT_NE(pipeline_, nullptr) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete pipeline_;
        pipeline_ = nullptr;
    }

    static QStringList texts(const std::vector<NlpToken>& tokens) {
        QStringList out;
        for (const auto& t : tokens) out << t.text;
        return out;
    }
    // Writes the tokens as one line, such as "a/DET dog/NOUN", so that a failed comparison shows
    // the whole sentence with its tags.
    static QString tagged(const std::vector<NlpToken>& tokens) {
        QStringList out;
        for (const auto& t : tokens) out << t.text + "/" + t.pos;
        return out.join(' ');
    }

    // Static because the suite set-up runs without a fixture object, and const so that a test can
    // call only const methods on the pipeline they all share.
    static const NlpPipeline* pipeline_;
    static qint64 load_ms_;
};
const NlpPipeline* NlpTest::pipeline_ = nullptr;
qint64 NlpTest::load_ms_ = 0;

struct FirstTokenCase {
    const char* sentence;
    const char* first_text;
    bool proper;
};

// What both callers look at: the first token and whether it is a proper noun.
TEST_F(NlpTest, FirstTokenProperNounOrNot) {
    const FirstTokenCase cases[] = {
        {"The Korean War ended", "The", false},
        {"Seoul is big", "Seoul", true},
        {"John left", "John", true},
        {"However, it rained", "However", false},
        {"However it rained", "However", false},  // the scrambler strips commas first
        {"I am a student", "I", false},
        {"Tom's dog is cute", "Tom", true},
        {"\"Stop!\" he shouted", "\"", false},
        {"\u201CStop\u201D he shouted", "\u201C", false},
        {"3 students were late", "3", false},
        {"Don't touch it", "Do", false},
        {"Minsu likes pizza", "Minsu", true},      // unknown and capitalised: a name
        {"Paris is beautiful in spring", "Paris", true},
        {"Yesterday we went to the museum", "Yesterday", false},
        {"Many people believe it", "Many", false},
        {"Reading books is fun", "Reading", false},
        {"the war ended", "the", false},
        {"THE WAR ENDED", "THE", false},
        {"Well-behaved children listen", "Well-behaved", false},
        {"Korea is a peninsula", "Korea", true},
        {"Mr. Kim teaches English", "Mr.", true},
    };
    for (const auto& c : cases) {
        auto tokens = pipeline_->analyse(QString::fromUtf8(c.sentence));
        // An ASSERT, not an EXPECT, because the next lines read tokens[0].
        ASSERT_FALSE(tokens.empty()) << c.sentence;
        EXPECT_EQ(tokens[0].text, QString::fromUtf8(c.first_text)) << c.sentence;
        // Only the question "proper noun or not" is compared, so a change between two other tags,
        // say DET and PRON, does not fail here.
        EXPECT_EQ(tokens[0].pos == "PROPN", c.proper) << c.sentence << " -> " << tagged(tokens).toStdString();
    }
}

TEST_F(NlpTest, TokenizerSplitsPunctuationAndClitics) {
    // The expected words are joined with |. Clitics are cut off without being rewritten, so
    // "can't" gives "ca" and "n't", and a curly apostrophe stays curly. A full stop stays on "Mr."
    // and "U.S." but is split from the last word of a sentence. Blank input gives no tokens, which
    // joins to an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"I can't go.", "I|ca|n't|go|."},
        {"I'm happy, aren't you?", "I|'m|happy|,|are|n't|you|?"},
        {"I\u2019m fine", "I|\u2019m|fine"},
        {"Tom's dog", "Tom|'s|dog"},
        {"the dogs' bowls", "the|dogs|'|bowls"},
        {"Mr. Kim met Dr. Lee in the U.S. yesterday.", "Mr.|Kim|met|Dr.|Lee|in|the|U.S.|yesterday|."},
        {"I like to wash.", "I|like|to|wash|."},
        {"It costs $5.50 (about 7,000 won).", "It|costs|$|5.50|(|about|7,000|won|)|."},
        {"\"Hello,\" she said.", "\"|Hello|,|\"|she|said|."},
        {"Wait...what?!", "Wait|...|what|?|!"},
        {"He said\u2014no.", "He|said|\u2014|no|."},
        {"I cannot stop", "I|can|not|stop"},
        {"rock 'n' roll in the '80s", "rock|'n'|roll|in|the|'80s"},
        {"  \t ", ""},
    };
    for (const auto& [sentence, expected] : cases) {
        auto tokens = pipeline_->analyse(QString::fromUtf8(sentence));
        EXPECT_EQ(texts(tokens).join('|'), QString::fromUtf8(expected)) << sentence;
    }
}

TEST_F(NlpTest, UniversalTagsFollowContext) {
    // Whole sentences are compared, since a word's tag depends on its neighbours: "is" comes out
    // as VERB after "There" but as AUX in "This is my book".
    const std::pair<const char*, const char*> cases[] = {
        // "to" before a verb is a particle, before a noun a preposition.
        {"I want to go to school", "I/PRON want/VERB to/PART go/VERB to/ADP school/NOUN"},
        // "have" and "do" are auxiliaries only before a verb.
        {"I have a dog", "I/PRON have/VERB a/DET dog/NOUN"},
        {"I have seen it", "I/PRON have/AUX seen/VERB it/PRON"},
        {"Did you do it?", "Did/AUX you/PRON do/VERB it/PRON ?/PUNCT"},
        {"There is a cat", "There/PRON is/VERB a/DET cat/NOUN"},
        {"This is my book", "This/PRON is/AUX my/PRON book/NOUN"},
        {"It costs 5 % more", "It/PRON costs/VERB 5/NUM %/SYM more/ADJ"},
        {"James' car", "James/PROPN '/PART car/NOUN"},
        {"\uC548\uB155 Tom", "\uC548\uB155/X Tom/PROPN"},  // another script: a foreign word
    };
    for (const auto& [sentence, expected] : cases)
        EXPECT_EQ(tagged(pipeline_->analyse(QString::fromUtf8(sentence))), QString::fromUtf8(expected)) << sentence;
}

TEST_F(NlpTest, FineTagsArePennTreebank) {
    // These tags tell apart what the characters do not: the same straight quote is `` when it
    // opens and '' when it closes, and brackets become -LRB- and -RRB-. "to" is TO here, whichever
    // universal tag it has.
    const std::pair<const char*, const char*> cases[] = {
        {"John gave the book to Mary, didn't he?", "NNP VBD DT NN TO NNP , VBD RB PRP ."},
        // The corpus tags "they" and "their" alike; the possessive still comes out as such.
        {"They finished their lunch.", "PRP VBD PRP$ NN ."},
        {"I like her dog", "PRP VBP PRP$ NN"},
        {"\"Wait\" (he said)", "`` VB '' -LRB- PRP VBD -RRB-"},
    };
    for (const auto& [sentence, expected] : cases) {
        QStringList tags;
        for (const auto& t : pipeline_->analyse(QString::fromUtf8(sentence))) tags << t.tag;
        EXPECT_EQ(tags.join(' '), QString::fromUtf8(expected)) << sentence;
    }
}

// Accuracy on hand-tagged sentences, so that a change that makes the tagger worse shows.
TEST_F(NlpTest, AccuracyOnTaggedSentences) {
    QFile file(QStringLiteral(SORVIK_TEST_DATA_DIR "/platform/data/nlp_tagged.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int total = 0, right = 0, sentences = 0, first_right = 0;
    QStringList misses;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        QStringList words, gold;
        for (const QString& item : line.split(' ', Qt::SkipEmptyParts)) {
            // The tag follows the last underscore, so a word may contain one itself: "a_b_NOUN"
            // gives "a_b" and "NOUN".
            qsizetype cut = item.lastIndexOf('_');
            words << item.left(cut);
            gold << item.mid(cut + 1);
        }
        auto tokens = pipeline_->analyse(words.join(' '));
        // The sentence was rebuilt with single spaces, and the tokenizer has to return exactly the
        // words of the file. The loop below relies on it, as it uses one index for tokens, words
        // and gold tags.
        ASSERT_EQ(texts(tokens), words) << line.toStdString();
        ++sentences;
        // Counts agreement on proper noun or not, the same question as in the first test; a first
        // word with another wrong tag still counts as right.
        if ((tokens[0].pos == "PROPN") == (gold[0] == "PROPN")) ++first_right;
        for (qsizetype i = 0; i < words.size(); ++i) {
            ++total;
            if (tokens[i].pos == gold[i]) ++right;
            else misses << words[i] + ":" + tokens[i].pos + "!=" + gold[i];
        }
    }
    double accuracy = static_cast<double>(right) / total;
    RecordProperty("token_accuracy", QString::number(accuracy, 'f', 3).toStdString());
    std::printf("tagger: %d/%d tokens right (%.1f%%), first token PROPN right in %d/%d, load %lld ms\n", right,
                total, 100.0 * accuracy, first_right, sentences, static_cast<long long>(load_ms_));
    // If no sentence was read, 0.0 / 0 is NaN, and this comparison fails instead of passing on an
    // empty file. On failure the list shows each miss as word:given!=expected.
    EXPECT_GE(accuracy, 0.93) << misses.join(", ").toStdString();
    // One sentence in the whole file may have its first word judged wrongly.
    EXPECT_GE(first_right, sentences - 1) << misses.join(", ").toStdString();
}

TEST(NlpLoadTest, MissingOrBrokenFilesGiveNothingAndAnError) {
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath("absent/wsj.wp39.poslexR");
    EXPECT_EQ(NlpPipeline::load(missing, &error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    // Cleared before each further load, so that a message left from the step before cannot satisfy
    // the next check.
    error.clear();
    // A directory exists but cannot be read as a file, so testing for existence alone would not be
    // enough.
    EXPECT_EQ(NlpPipeline::load(dir.path(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    // The lexicon without its n-gram file beside it.
    const QString source = lexicon_in_build();
    const QString lexicon = dir.filePath("wsj.wp39.poslexR");
    ASSERT_TRUE(QFile::copy(source, lexicon));
    error.clear();
    EXPECT_EQ(NlpPipeline::load(lexicon, &error), nullptr);
    // The caller passes only the lexicon's path, so the message has to name the second file, which
    // is looked for in the same directory.
    EXPECT_TRUE(error.contains("wsj.wp39.tri.ngrambin")) << error.toStdString();

    // A cut-off n-gram file.
    QFile ngram_source(QFileInfo(source).dir().filePath("wsj.wp39.tri.ngrambin"));
    ASSERT_TRUE(ngram_source.open(QIODevice::ReadOnly));
    QByteArray ngrams = ngram_source.readAll();
    QFile cut(dir.filePath("wsj.wp39.tri.ngrambin"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The beginning of the file is intact, so the loss shows only when the data is held against
    // the size it should have.
    cut.write(ngrams.left(ngrams.size() - 800));
    cut.close();
    error.clear();
    EXPECT_EQ(NlpPipeline::load(lexicon, &error), nullptr);
    EXPECT_TRUE(error.contains("counts")) << error.toStdString();

    // With both files whole it loads; then a lexicon that is not one.
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Opening with WriteOnly empties the file first, so the whole data replaces the shortened copy
    // and nothing is left of it.
    cut.write(ngrams);
    cut.close();
    // This load proves that the copies are good, so the failures that follow come from the changed
    // lexicon alone.
    EXPECT_NE(NlpPipeline::load(lexicon, &error), nullptr) << error.toStdString();
    QFile broken(lexicon);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("MNCL\n(\"dog\" ((nn -9.3) ) () )\n(\"cat\" ((nn nine) ) () )\n");
    broken.close();
    error.clear();
    EXPECT_EQ(NlpPipeline::load(lexicon, &error), nullptr);
    EXPECT_TRUE(error.contains("line 3")) << error.toStdString();
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Without the MNCL header the text is refused as a whole, and the message names what was
    // expected.
    broken.write("<html>not a lexicon</html>");
    broken.close();
    error.clear();
    EXPECT_EQ(NlpPipeline::load(lexicon, &error), nullptr);
    EXPECT_TRUE(error.contains("MNCL")) << error.toStdString();
}

}  // namespace
