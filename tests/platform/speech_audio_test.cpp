// The speech service's client (signed key request, speech streamed into a file) against the
// development server, the MP3 join and the clip player.
#include "support/audio_files.h"
#include "support/scripted_http_server.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/speech_endpoints.h"
#include "platform/audio.h"
#include "platform/speech.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sorvik {
namespace {

using test::kMp3FrameSamples;

class SpeechServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.start(), 0);
        server.speech().set_signing_key("k3y4signing0000abcde");
    }
    std::optional<std::string> key_with(const std::string& sub, const std::string& key, std::int64_t now,
                                        platform::HttpResult* r = nullptr) {
        return platform::fetch_speech_key(http, server.base_url(), platform::generate_token(sub, key, now),
                                          platform::HttpTimeouts{1000, 2000, 0}, r);
    }
    dev::DevServer server;
    platform::HttpClient http;
    QTemporaryDir dir;
};

TEST_F(SpeechServiceTest, TheSignedKeyRequestIsAnsweredOnlyForTheRightKeyAccountAndTime) {
    const std::string account = server.accounts().token;
    const std::int64_t now = platform::now_utc_seconds();
    EXPECT_EQ(key_with(account, "k3y4signing0000abcde", now), server.speech().api_key());
    const auto req = server.speech().requests(dev::kGetOpenaiKey).back();
    EXPECT_EQ(req.header("Authorization").rfind("Bearer ey", 0), 0u);

    struct Case {
        const char* what;
        std::string sub, key;
        std::int64_t now;
    } cases[] = {
        {"another signing key", account, "another0key000000000", now},
        {"another account", "someone-else", "k3y4signing0000abcde", now},
        {"expired an hour ago", account, "k3y4signing0000abcde", now - 7200},
    };
    for (const Case& c : cases) {
        platform::HttpResult r;
        EXPECT_FALSE(key_with(c.sub, c.key, c.now, &r)) << c.what;
        EXPECT_EQ(r.response.status, 401) << c.what;
    }
}

TEST_F(SpeechServiceTest, SpeechIsStreamedIntoAnMp3OfOneMillisecondPerCharacter) {
    platform::SpeechClient client(server.speech().api_key());
    const QString part = dir.filePath("part.mp3");
    const std::string text(2400, 'a');
    const auto out = client.speak_to_file(http, server.base_url(), text, "nova", part.toStdString(), {1000, 5000, 0});
    ASSERT_TRUE(out.ok()) << out.message;
    const auto req = server.speech().requests(dev::kAudioSpeech).back();
    EXPECT_EQ(req.field("model"), "tts-1-hd");
    EXPECT_EQ(req.field("voice"), "nova");
    EXPECT_EQ(req.field("input"), text);
    const platform::SoundInfo info = platform::sound_info(part.toStdString());
    EXPECT_EQ(info.samplerate, 24000);
    EXPECT_NEAR(double(info.frames), 2.4 * 24000, double(2 * kMp3FrameSamples));

    // A key the service does not know: the refusal is reported with its answer, no file stays.
    platform::SpeechClient wrong("sk-wrong");
    const auto refused = wrong.speak_to_file(http, server.base_url(), "Hello.", "alloy", part.toStdString(), {1000, 5000, 0});
    EXPECT_EQ(refused.kind, platform::SpeechOutcome::Kind::Failed);
    EXPECT_TRUE(refused.has_response);
    EXPECT_EQ(refused.status, 401);
    EXPECT_NE(refused.body.find("Incorrect API key"), std::string::npos);
    EXPECT_FALSE(QFile::exists(part));
}

// The batches of a pass share one kept-alive connection. When the service reads a batch and
// drops that connection without answering, the batch fails as a connection failure: the
// service has it once, never a second time behind the caller's back.
TEST_F(SpeechServiceTest, ABatchWhoseKeptConnectionDiesIsNotSentAgain) {
    using Step = test::ScriptedHttpServer::Step;
    const std::string audio(417, '\xff');
    test::ScriptedHttpServer service({Step::answer(200, audio, "audio/mpeg"), Step::silent_close(),
                                      Step::answer(200, audio, "audio/mpeg")});
    platform::SpeechClient client("sk-test");
    const QString part = dir.filePath("part.mp3");
    auto speak = [&](const std::string& text) {
        return client.speak_to_file(http, service.base_url(), text, "alloy", part.toStdString(), {1000, 5000, 0});
    };
    ASSERT_TRUE(speak("First batch.").ok());
    const platform::SpeechOutcome second = speak("Second batch.");
    EXPECT_EQ(second.kind, platform::SpeechOutcome::Kind::Failed);
    EXPECT_EQ(second.error_type, "APIConnectionError") << second.message;
    EXPECT_FALSE(QFile::exists(part));
    ASSERT_EQ(service.requests().size(), 2u) << service.record();

    // The next batch goes out on a new connection and is read aloud.
    ASSERT_TRUE(speak("Third batch.").ok());
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u) << service.record();
    EXPECT_EQ(requests[0].connection, requests[1].connection) << service.record();
    EXPECT_NE(requests[2].connection, requests[1].connection) << service.record();
    EXPECT_NE(requests[2].body.find("Third batch."), std::string::npos);
    EXPECT_EQ(QFileInfo(part).size(), static_cast<qint64>(audio.size()));
}

TEST(AudioJoin, PartsJoinToTheSumOfTheirLengthsAndAFailedJoinKeepsTheTarget) {
    QTemporaryDir dir;
    std::vector<std::string> parts;
    long long sum = 0;
    for (int ms : {4000, 1000, 2500}) {
        const QString p = dir.filePath(QStringLiteral("p%1.mp3").arg(ms));
        ASSERT_TRUE(test::write_tone_mp3(p, ms));
        sum += test::sndfile_frames(p);
        parts.push_back(p.toStdString());
    }
    const QString target = dir.filePath("12.mp3");
    ASSERT_EQ(platform::join_to_mp3(parts, target.toStdString()), "");
    const platform::SoundInfo info = platform::sound_info(target.toStdString());
    EXPECT_EQ(info.samplerate, 24000);
    EXPECT_NEAR(double(info.frames), double(sum), double(3 * kMp3FrameSamples));
    EXPECT_NEAR(double(test::lame_decoded_frames(target)), double(sum), double(3 * kMp3FrameSamples));

    // A part that is no MP3: the join fails and the file that was there stays whole.
    const QByteArray before = test::read_bytes(target);
    const QString junk = dir.filePath("junk.mp3");
    ASSERT_TRUE(test::write_bytes(junk, QByteArray("{\"error\": \"not audio\"}")));
    EXPECT_NE(platform::join_to_mp3({parts[0], junk.toStdString()}, target.toStdString()), "");
    EXPECT_EQ(test::read_bytes(target), before);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(ClipPlayer, PlaysPausesAndStopsAClipAndRefusesWhatIsNoSound) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("alloy.wav");
    ASSERT_TRUE(test::write_bytes(wav, dev::make_tone_wav(1500)));
    platform::ClipPlayer player;
    ASSERT_TRUE(player.play(wav.toStdString())) << player.error();
    EXPECT_TRUE(player.playing());
    player.pause();
    // The mixer counts a paused channel as playing: the pause is tracked separately.
    EXPECT_TRUE(player.paused());
    player.stop();
    EXPECT_FALSE(player.playing());

    const QString junk = dir.filePath("junk.wav");
    ASSERT_TRUE(test::write_bytes(junk, QByteArray("not a sound")));
    EXPECT_FALSE(player.play(junk.toStdString()));
    EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace sorvik
