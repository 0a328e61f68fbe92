// The English of a word swapped into a key and of a fact turned for a wrong choice, as a teacher
// reads them: a swap keeps the sense its word has in its sentence, a clause with "only", "just" or
// "even" is not denied, a comparison is turned by its opposite comparison, an opposite stands only
// where a teacher would write it, and a pronoun in a choice names what it stands for. The sentences
// are those of the passages of this folder and some written for this test.
#include "items_support.h"
#include "later_passages.h"
#include "third_passages.h"

#include "devserver/items_builders.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace sorvik;

namespace {

QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}'’-]+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

// What a sentence's restatements (for a key, and for a wrong choice) say.
QStringList restatements(const QString& sentence) {
    const dev::items::Text text(sentence);
    EXPECT_EQ(text.sentence_count(), 1) << sentence.toStdString();
    if (text.sentence_count() != 1) return {};
    return {dev::items::restated_sentence(text, 0, dev::items::Swap::NoVerbs), dev::items::restated_sentence(text, 0, dev::items::Swap::AnyWord)};
}

// The sentence turned by every seed of a few and by its denial.
QSet<QString> turnings(const QString& sentence) {
    const dev::items::Text text(sentence);
    EXPECT_EQ(text.sentence_count(), 1) << sentence.toStdString();
    QSet<QString> out;
    if (text.sentence_count() != 1) return out;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        dev::items::ItemRng rng(seed);
        out << dev::items::contradicted_sentence(text, 0, rng);
    }
    out << dev::items::negated_sentence(text.sentences()[0]);
    return out;
}

}  // namespace

TEST(SwapEnglish, ASwapKeepsTheSenseItsWordHasInItsSentence) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr) << "WordNet is not in the build's assets (Debian package wordnet-base)";
    struct Case {
        const char* sentence;
        const char* word;       // the passage's word
        const char* never;      // a word of another sense, or one that goes with other nouns
    };
    const Case never[] = {
        // "total" goes with a failure or a cost, not a landscape, though WordNet puts it beside "entire".
        {"A single hunter at the top of a food chain can reshape an entire landscape.", "entire", "total"},
        // "short" of length is not "brief" of time.
        {"Each time paper goes through this process, its fibers become a little shorter, so it can be recycled only five to "
         "seven times.",
         "shorter", "briefer"},
        {"A single long line that feeds every counter is, on average, no faster than many short ones.", "short", "brief"},
        {"Free translation apps can now turn a menu, a street sign or a short email into dozens of languages within seconds.",
         "short", "brief"},
        // A job to be done is no business; nor is the job one applies for.
        {"Problems begin only when a map is used for a job it was never meant to do.", "job", "business"},
        {"In many towns, the library is the only place where a person without a computer at home can apply for a job or fill "
         "in a government form.",
         "job", "business"},
        // "large" of size is not "great".
        {"Such a map would have to be as large as the town itself, and it would be useless to anyone trying to find the station.",
         "large", "great"},
        // Written for this test: WordNet links these through a neighbouring sense or a "similar to" link.
        {"The tortoise was the slowest animal in the race, but it never stopped.", "slowest", "laziest"},
        {"She is a careful driver who always checks the mirrors before turning.", "careful", "detailed"},
        {"Honestly, I did not expect the final exam to be so easy.", "honestly", "frankly"},
        {"Our neighbour has a slow old dog that sleeps in the sun all day.", "slow", "lazy"},
        // The list gives these one meaning with the passage's word, but they name something narrower
        // than its sense: a spot is a small place, a portion a share measured out, a thought what
        // passes through the mind (no plan that is tried).
        {"Many tourists believe that a good holiday means seeing as many famous places as possible.", "places", "spots"},
        {"The value of a journey is measured not by the number of places we visit but by how deeply we see them.", "places", "spots"},
        {"The same forces that destroy a landscape can also make it one of the richest places to grow food.", "places", "spots"},
        {"In addition, a good apology often leads the other person to admit their own part in the problem.", "part", "portion"},
        {"People often assume that the hardest part of learning to swim is moving the arms and legs correctly.", "part", "portion"},
        {"In 1956, an American trucking businessman named Malcom McLean tried a different idea.", "idea", "thought"},
        // A name keeps its word: "the Earth" is no "Globe".
        {"On cloudy nights, they can also sense the Earth's magnetic field and follow it like a compass.", "Earth's", "globe's"},
        // A verb with its object and the object's state after it ("keeps the brain active"): WordNet
        // gives the frame to every word of the sense, but "maintain" takes no such complement.
        {"Some researchers even think that using two languages keeps the brain active in old age.", "keeps", "maintains"},
        // A verb of telling names its hearer before its clause: "someone tells they were wrong" is no English.
        {"Once someone says they were wrong, the other person no longer has to defend themselves.", "says", "tells"},
    };
    for (const Case& c : never)
        for (const QString& r : restatements(QString::fromLatin1(c.sentence))) {
            EXPECT_FALSE(words_of(r).contains(QLatin1String(c.never))) << c.word << " → " << c.never << "\n  " << r.toStdString();
        }
    struct Still {
        const char* sentence;
        const char* word;
        const char* swapped;  // a swap the server makes that keeps the sense
    };
    const Still still[] = {
        {"If school starts at eight, that student cannot possibly get the nine hours of sleep that doctors recommend.", "doctors",
         "physicians"},
        {"A dream, therefore, is like a film playing in an empty cinema with no one recording it.", "film", "movie"},
        {"One afternoon, an old customer told her that he could no longer find the quiet shop he used to visit.", "shop", "store"},
        {"A musician who practises a difficult piece for hours often reaches a point where nothing seems to improve.", "difficult",
         "hard"},
        {"When researchers dropped letters on streets around the world, the number returned depended less on the size of the city "
         "than on how wealthy and safe it was.",
         "wealthy", "rich"},
        {"Their roots held the soil in place, and beavers returned to build dams with the new wood.", "soil", "dirt"},
    };
    for (const Still& c : still) {
        const QString key = restatements(QString::fromLatin1(c.sentence)).value(0);
        EXPECT_TRUE(words_of(key).contains(QLatin1String(c.swapped))) << c.word << " → " << c.swapped << "\n  " << key.toStdString();
    }
}

TEST(SwapEnglish, AFactIsTurnedIntoAClaimAReaderCanWeigh) {
    struct Case {
        const char* sentence;
        const char* turned;  // the denial, or the sentence itself where none reads
    };
    const Case cases[] = {
        // "only", "just" or "even" beside the verb: no denial.
        {"A single bee makes only a twelfth of a teaspoon of honey in her whole life, so every jar on a kitchen shelf is the work of "
         "thousands of bees.",
         "A single bee makes only a twelfth of a teaspoon of honey in her whole life, so every jar on a kitchen shelf is the work of "
         "thousands of bees."},
        {"Some spiders even eat their old webs so that they can reuse the protein to make new silk.",
         "Some spiders even eat their old webs so that they can reuse the protein to make new silk."},
        {"The difference remained even when the laptop users were allowed to review their notes before the test.",
         "The difference remained even when the laptop users were allowed to review their notes before the test."},
        {"We remember a dream, then, only when we wake up while it is still going on.",
         "We remember a dream, then, only when we wake up while it is still going on."},
        {"For the first four years, only a small shoot appears above the ground.",
         "For the first four years, only a small shoot appears above the ground."},
        {"My sister just wants a quiet room to study in.", "My sister just wants a quiet room to study in."},
        // An "only" in another clause leaves the first clause's denial.
        {"Her kitchen grew crowded, her prices rose, and the tea she loved took up only one corner of the menu.",
         "Her kitchen did not grow crowded, her prices rose, and the tea she loved took up only one corner of the menu."},
        // A comparison turned by its opposite comparison, never denied.
        {"Small daily habits shape our health far more than rare, dramatic efforts.",
         "Small daily habits shape our health far less than rare, dramatic efforts."},
        {"A yawn that spreads through a room may say less about boredom than about how closely we are tied to one another.",
         "A yawn that spreads through a room may say more about boredom than about how closely we are tied to one another."},
        {"It is often said that people help strangers less in big cities than in small towns.",
         "It is often said that people help strangers more in big cities than in small towns."},
        {"Drinking a glass of water before each meal is easier to keep up than a strict diet that lasts two weeks.",
         "Drinking a glass of water before each meal is harder to keep up than a strict diet that lasts two weeks."},
        {"People who wake several times a night tend to recall more dreams than deep sleepers.",
         "People who wake several times a night tend to recall fewer dreams than deep sleepers."},
        {"The size of a place, it seems, matters less than whether someone is willing to go first.",
         "The size of a place, it seems, matters more than whether someone is willing to go first."},
        // A comparison with no sure opposite, "rather than", "more than" before a verb and a set phrase stay.
        {"Therefore, teachers who want to build confidence should focus on the process rather than on the result.",
         "Therefore, teachers who want to build confidence should focus on the process rather than on the result."},
        {"This glow does more than hide the stars.", "This glow does more than hide the stars."},
        {"In short, a weekly market feeds a town in more ways than one.", "In short, a weekly market feeds a town in more ways than one."},
        // "no" before a comparative is taken back, never turned into "some".
        {"A single long line that feeds every counter is, on average, no faster than many short ones.",
         "A single long line that feeds every counter is, on average, faster than many short ones."},
        {"One afternoon, an old customer told her that he could no longer find the quiet shop he used to visit.",
         "One afternoon, an old customer told her that he could still find the quiet shop he used to visit."},
        // Two verbs of one subject: "does not suck … and stores" is no English, "does not … and store"
        // denies another thing.
        {"A worker bee sucks the nectar up with her long tongue and stores it in a special stomach.",
         "A worker bee sucks the nectar up with her long tongue and stores it in a special stomach."},
        // "not … but …" without its "not" joins nothing.
        {"For these visitors, a library is not a warehouse of books but a bridge to the rest of the community.",
         "For these visitors, a library is not a warehouse of books but a bridge to the rest of the community."},
        // "no longer" however the tagger reads "longer" ("some longer" is no English).
        {"Once someone says they were wrong, the other person no longer has to defend themselves.",
         "Once someone says they were wrong, the other person still has to defend themselves."},
        // A denial taken back leaves no "did" before its verb ("people who did like tea").
        {"She added coffee for people who did not like tea, then cakes, sandwiches and finally a full lunch menu.",
         "She added coffee for people who liked tea, then cakes, sandwiches and finally a full lunch menu."},
        {"They also tend to be better at switching between tasks and at ignoring things that do not matter.",
         "They also tend to be better at switching between tasks and at ignoring things that matter."},
        // A clause with none of these is still denied on its verb.
        {"Many desert plants have also found clever ways to survive.", "Many desert plants have not found clever ways to survive."},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1) << c.sentence;
        EXPECT_EQ(dev::items::negated_sentence(text.sentences()[0]).toStdString(), std::string(c.turned));
    }
}

TEST(SwapEnglish, AnOppositeStandsOnlyWhereATeacherWouldWriteIt) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    struct Case {
        const char* sentence;
        const char* never;  // what no turned sentence may say
    };
    const Case cases[] = {
        // An adjective with its gerund: "idle building".
        {"Under the soil, however, the plant is busy building a huge network of roots.", "idle building"},
        {"All afternoon the children were busy painting the old fence behind the school.", "idle painting"},
        // An adjective before its noun in a shade of a central sense: "a fractional landscape".
        {"A single hunter at the top of a food chain can reshape an entire landscape.", "fractional"},
        {"A single hunter at the top of a food chain can reshape an entire landscape.", "partial"},
        // A verb whose manner is compared after it: "wake less well", "wake better".
        {"Even people sleep less well when light from outside enters their bedrooms.", "wake less well"},
        {"My grandfather sleeps better in the mountains than in the noisy city.", "wakes better"},
        // An adjective with its complement after it: the opposite does not take it ("feel dangerous to
        // fail"; "it is false that" for a granted fact).
        {"The lesson of his choir is that people grow braver when they feel safe to fail.", "dangerous to fail"},
        {"It is true that fewer people visit libraries simply to borrow novels or look up dates.", "false that"},
        // An equal comparison: "as simple as" says "no more than", "as complex as" nothing.
        {"The answer is often as simple as the number of trees along them.", "as complex as"},
        // A verb with the place its object goes to or from after it: the opposite does not go there
        // ("hold … into the air", "gathers its roots just under the surface", "lowered … onto a ship").
        {"Its broad leaves release large amounts of moisture into the air on warm days.", "hold large amounts"},
        {"A cactus, by contrast, spreads its roots just under the surface to catch rain the moment it falls.", "gathers its roots"},
        {"He put goods into steel boxes of the same size that could be lifted straight from a truck onto a ship.", "lowered straight"},
        {"It also releases water through its leaves, and this water takes heat from the air as it dries.", "holds water"},
        {"Honey begins as nectar, a thin sugary liquid that flowers produce to attract insects.", "ends as nectar"},
        // A verb with how long it lasts after its object: "preceded such children for longer" is no English.
        {"Studies that followed such children for longer tell a different story.", "preceded"},
        // A participle before its noun is no verb of a sure sense: "blocked pavements" are no
        // "remembered" ones.
        {"Within months, complaints about blocked pavements fell by more than half in several cities.", "remembered"},
        // Two adjectives that go together before their noun: one turned breaks the pair ("fast, hard work").
        {"Before the 1950s, loading a ship was slow, hard work.", "fast, hard"},
        // An adjective under "no": "no stale decision" says nothing a reader weighs.
        {"Habits work because they need no fresh decision each time.", "stale"},
    };
    for (const Case& c : cases)
        for (const QString& t : turnings(QString::fromLatin1(c.sentence))) {
            EXPECT_FALSE(t.contains(QLatin1String(c.never))) << t.toStdString();
        }
    // Where a teacher writes the opposite, it is still made.
    const QSet<QString> shorter = turnings(QStringLiteral(
        "Each time paper goes through this process, its fibers become a little shorter, so it can be recycled only five to seven times."));
    EXPECT_TRUE(std::any_of(shorter.begin(), shorter.end(), [](const QString& t) { return t.contains(QLatin1String("a little longer")); }));
    const QSet<QString> dangerous = turnings(QStringLiteral("Living near a volcano is dangerous, yet for many families the harvest is worth the risk."));
    EXPECT_TRUE(std::any_of(dangerous.begin(), dangerous.end(), [](const QString& t) { return t.contains(QLatin1String("is safe")); }));
    struct Still {
        const char* sentence;
        const char* turned;  // an opposite a teacher writes, which the rules above must leave
    };
    const Still still[] = {
        {"Its broad leaves release large amounts of moisture into the air on warm days.", "Its narrow leaves"},
        {"Its broad leaves release large amounts of moisture into the air on warm days.", "on cool days"},
        {"A tree cools the air around it in two ways.", "A tree heats the air"},
        {"Slowly, the quiet singers began to lift their voices.", "lower their voices"},
        {"The key to changing how people behave is often to make the right choice the easy one.", "the difficult one"},
        {"Drinking a glass of water before each meal is easier to keep up than a strict diet that lasts two weeks.", "harder to keep up"},
        // A comparative the tagger reads as a plain adjective keeps its form: "cooler lands", never "cool lands".
        {"Every autumn, millions of small songbirds fly thousands of kilometres to warmer lands, mostly at night.", "to cooler lands"},
    };
    for (const Still& c : still) {
        const QSet<QString> made = turnings(QString::fromLatin1(c.sentence));
        EXPECT_TRUE(std::any_of(made.begin(), made.end(), [&c](const QString& t) { return t.contains(QLatin1String(c.turned)); }))
            << c.sentence << " → " << c.turned;
    }
}

TEST(SwapEnglish, AStatementWithLessDetailKeepsWhatItCompares) {
    struct Case {
        const char* sentence;
        const char* kept;  // what the statement still says
        const char* cut;   // the detail it may leave out, empty where none
    };
    const Case cases[] = {
        // The adverb a comparison weighs is no detail: "more than almost anything else" says another thing.
        {"A sincere apology can repair a friendship more quickly than almost anything else.", "more quickly than", ""},
        {"The second group learned the new words as quickly as the first.", "as quickly as", ""},
        // An adverb of manner alone is.
        {"Loading times fell from days to hours, and the cost of shipping goods dropped sharply.", "goods dropped", "sharply"},
        {"Rain and roots slowly break the ash down into dark, fertile soil.", "Rain and roots break", "slowly"},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1) << c.sentence;
        const QString less = dev::items::with_less_detail(text.sentences()[0]);
        EXPECT_TRUE(less.contains(QLatin1String(c.kept))) << less.toStdString();
        if (*c.cut) {
            EXPECT_FALSE(less.contains(QLatin1String(c.cut))) << less.toStdString();
        }
    }
}

TEST(SwapEnglish, APronounInAChoiceNamesWhatItStandsFor) {
    struct Case {
        const char* clause;
        bool names_nothing;
    };
    const Case cases[] = {
        // What "it" or "its" stands for is named only in another sentence, or in a clause cut away.
        {"the spider treats it as a tool for many", true},
        {"closing it would save a town a little money", true},
        {"job seekers do not use its computers", true},
        {"few people expected them to change the rivers", true},
        {"when wolves were brought back to the park, few people expected them to change the rivers", true},
        // It names what it stands for.
        {"a dream is like a movie playing in an empty cinema with no one recording it", false},
        {"the body clock shifts, and the brain begins to release its sleep hormone", false},
        {"a few species spin a thin line of silk that lowers them into the wind", false},
        {"a student who writes by hand has to decide what matters and put it in her own words", false},
        {"the silkworm makes silk for one job, but the spider treats it as a tool for many", false},
        {"many birds find their way by the stars, so bright cities can lead them off course", false},
        {"designers of waiting areas spend as much effort on how a wait feels as on how long it lasts", false},
        {"teenagers are often called lazy because they find it hard to get up for school", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dev::items::pronoun_names_nothing(QString::fromLatin1(c.clause)), c.names_nothing) << c.clause;
}

namespace {

// The passage's sentence a line states: the one sharing most of its words.
QString source_of(const dev::items::Text& passage, const QString& line) {
    const QStringList words = words_of(line);
    QString best;
    qsizetype best_shared = 0;
    for (const dev::items::Sentence& s : passage.sentences()) {
        const QStringList own = words_of(s.text);
        const qsizetype shared = std::count_if(words.begin(), words.end(), [&own](const QString& w) { return own.contains(w); });
        if (shared > best_shared) best = s.text, best_shared = shared;
    }
    return best;
}

int denials_in(const QString& text) {
    static const QRegularExpression denial(QStringLiteral("\\b(?:not|cannot)\\b|n't\\b"));
    int n = 0;
    for (auto it = denial.globalMatch(text.toLower()); it.hasNext(); it.next()) ++n;
    return n;
}

// The pieces of a line between commas, semicolons and colons that hold a denial.
QStringList denied_pieces(const QString& line) {
    QStringList out;
    for (const QString& piece : line.toLower().split(QRegularExpression(QStringLiteral("[,;:]"))))
        if (denials_in(piece) > 0) out << piece;
    return out;
}

// The noun heads among the tagged words before `end` (a noun a noun does not follow), plural or not.
int heads_before(const QList<dev::items::Token>& k, int end, bool plural) {
    int n = 0;
    for (int i = 0; i < end; ++i) {
        const QString& tag = k[i].tag;
        if (!tag.startsWith(QLatin1String("NN")) || (i + 1 < k.size() && k[i + 1].tag.startsWith(QLatin1String("NN")))) continue;
        if (!plural || tag.endsWith(QLatin1Char('S')) || (i + 1 < k.size() && k[i + 1].lower == QLatin1String("and"))) ++n;
    }
    return n;
}

// A pronoun after the line's first word that has nothing in the line to stand for: an object "it"
// or "them" right after its verb with no noun before it but one (its verb's subject), or a
// possessive "its" or "their" with no noun of its number before it.
QString pronoun_fault(const QString& line) {
    const QList<dev::items::Token> k = dev::items::tagged_words(line.toLower());
    for (int p = 1; p < k.size(); ++p) {
        const QString& w = k[p].lower;
        const bool plural = w == QLatin1String("them") || w == QLatin1String("their");
        if ((w == QLatin1String("its") || w == QLatin1String("their")) && heads_before(k, p, plural) == 0) return w;
        const bool object = (w == QLatin1String("it") || w == QLatin1String("them")) && k[p - 1].tag.startsWith(QLatin1String("VB"));
        // "find it hard to get up": the "it" of what follows.
        const bool ahead = p + 2 < k.size() && (k[p + 1].tag.startsWith(QLatin1String("JJ")) || k[p + 1].tag.startsWith(QLatin1String("RB"))) &&
                           (k[p + 2].lower == QLatin1String("to") || k[p + 2].lower == QLatin1String("for") || k[p + 2].lower == QLatin1String("that"));
        if (object && !ahead && heads_before(k, p, false) < 2) return w;
    }
    return {};
}

}  // namespace

namespace {

// A denial taken back that leaves its "do" before the verb ("people who did like tea"): the
// passage's "did not like" stated "did like".
bool emphatic_do_left(const QString& line, const QString& source) {
    static const QRegularExpression done(QStringLiteral("\\b(do|does|did) (?!not\\b)([a-z]+)\\b"));
    for (auto it = done.globalMatch(line.toLower()); it.hasNext();) {
        const auto m = it.next();
        if (source.toLower().contains(m.captured(1) + QStringLiteral(" not ") + m.captured(2))) return true;
    }
    return false;
}

// Every main-point, inference, fact, blank and word-meaning item of a set of passages, two variants,
// with the editor's extra choices, read for a swap of another sense, a denial beside "only", "just"
// or "even", a denied comparison, a pronoun naming nothing and a denial taken back into no English.
int read_the_items(const std::vector<const test::later_passages::Passage*>& passages) {
    // Swaps a teacher reads as another sense or as no English: the passage's word and the swapped one.
    const std::vector<std::pair<QString, QString>> wrong_swaps = {
        {"entire", "total"},   {"short", "brief"},     {"shorter", "briefer"},   {"job", "business"},      {"large", "great"},
        {"slow", "lazy"},      {"slowly", "lazily"},   {"careful", "detailed"},  {"honestly", "frankly"},  {"places", "spots"},
        {"place", "spot"},     {"part", "portion"},    {"idea", "thought"},      {"earth's", "globe's"},   {"keeps", "maintains"},
        {"says", "tells"}};
    static const QRegularExpression focus(QStringLiteral("\\b(?:only|just|even)\\b"));
    static const QRegularExpression compared(QStringLiteral("\\b(?:more|less|\\w{3,}er) [^,;:]*\\bthan\\b"));
    static const QRegularExpression statement(QStringLiteral("^\\(\\d\\) (.+) ❮ T / F ❯"), QRegularExpression::MultilineOption);
    // The English a line quotes in a Korean frame ("‘…’라는 것이 필자의 주장이다.", "ⓔ: ‘…’로 바꾸어 쓸 수 있다.",
    // "글에서 ‘…’라고 했다."), read as the statement an English item would print.
    static const QRegularExpression korean_frame(QStringLiteral("^[^‘A-Za-z]*‘([^’]*)’"));
    static const QRegularExpression some_longer(QStringLiteral("\\bsome longer\\b"));
    int read = 0;
    for (const auto* p : passages) {
        const dev::items::Text text(p->text);
        const QStringList passage_words = words_of(p->text);
        for (const char* type : {"요지_Normal", "주제_Normal", "제목_Normal", "추론_Normal", "추론_Hard", "추론불가_Normal", "추론불가_Hard",
                                 "내용일치_Normal", "내용일치_Hard", "내용일치(한)_Normal", "내용일치(한)_Hard", "밑줄의미_Normal",
                                 "빈칸추론_Normal", "빈칸추론_Hard", "요약_Normal"})
            for (int variant = 0; variant < 2; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(type), p->text, nlohmann::ordered_json::array(), variant);
                // The editor's extra choices of the first issue, for the types the editor offers them for.
                static const QSet<QString> with_extra = {QStringLiteral("요지_Normal"), QStringLiteral("주제_Normal"), QStringLiteral("제목_Normal"),
                                                         QStringLiteral("추론_Normal"), QStringLiteral("빈칸추론_Normal")};
                const QString memo = variant == 0 && with_extra.contains(QString::fromUtf8(type))
                                         ? dev::items::make_extra_choices({QString::fromUtf8(type), p->text, made, QString(), QString(),
                                                                           nlohmann::ordered_json::array(), variant})
                                         : QString();
                SCOPED_TRACE(std::string(p->name) + " / " + type + " / " + std::to_string(variant) + "\n" + made.toStdString() + "\n" +
                             memo.toStdString());
                QStringList lines = test::items::choice_lines(made);
                for (auto it = statement.globalMatch(made); it.hasNext();) lines << it.next().captured(1);
                for (const QString& l : memo.split(QLatin1Char('\n')))
                    if (l.startsWith(QStringLiteral("- "))) lines << l.mid(2);
                const QString kind = QString::fromUtf8(type);
                const bool main_point = kind.startsWith(QStringLiteral("요지")) || kind.startsWith(QStringLiteral("주제")) ||
                                        kind.startsWith(QStringLiteral("제목"));
                for (QString line : lines) {
                    // The word-meaning item's "‘famous’는 ‘유명한’이라는 뜻으로" quotes no statement.
                    if (kind.startsWith(QStringLiteral("밑줄의미")) && !line.contains(QStringLiteral("바꾸어"))) continue;
                    if (const auto m = korean_frame.match(line); m.hasMatch()) line = m.captured(1);
                    const QStringList said = words_of(line);
                    for (const auto& [own, wrong] : wrong_swaps)
                        EXPECT_FALSE(passage_words.contains(own) && !passage_words.contains(wrong) && said.contains(wrong))
                            << line.toStdString() << ": " << own.toStdString() << " → " << wrong.toStdString();
                    const QString source = source_of(text, line);
                    if (denials_in(line) > denials_in(source))
                        for (const QString& piece : denied_pieces(line)) {
                            EXPECT_FALSE(piece.contains(focus)) << line.toStdString() << ": a denial beside only, just or even";
                            EXPECT_FALSE(piece.contains(compared)) << line.toStdString() << ": a denied comparison";
                        }
                    EXPECT_FALSE(line.toLower().contains(some_longer) && !source.toLower().contains(some_longer)) << line.toStdString();
                    EXPECT_FALSE(emphatic_do_left(line, source)) << line.toStdString() << ": a denial taken back leaves its \"do\"";
                    // A title, topic, point or statement names what its pronouns stand for.
                    if (main_point || kind.startsWith(QStringLiteral("추론")) || kind.startsWith(QStringLiteral("내용일치"))) {
                        const QString fault = pronoun_fault(line);
                        EXPECT_TRUE(fault.isEmpty()) << line.toStdString() << ": \"" << fault.toStdString() << "\" names nothing";
                    }
                    ++read;
                }
            }
    }
    return read;
}

}  // namespace

TEST(SwapEnglish, TheLaterPassagesItemsHoldNoWrongSwapNoDenialOfOnlyOrAComparisonAndNoPronounNamingNothing) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    EXPECT_GT(read_the_items(test::later_passages::kAll), 1000);
}

TEST(SwapEnglish, TheThirdPassagesItemsHoldNoWrongSwapNoDenialOfOnlyOrAComparisonAndNoPronounNamingNothing) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    EXPECT_GT(read_the_items(test::third_passages::kAll), 1000);
}
