// The TTS pass of a run against the development server: the MP3 files, the speech requests,
// the key request and the failures that leave files out or end the run.
#include "run_fixture.h"
#include "support/audio_files.h"

#include "devserver/speech_endpoints.h"
#include "generation/tts_rules.h"
#include "platform/speech.h"
#include "support/connection_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>

namespace sorvik::test {
namespace {

// Drives whole runs of the speech pass and judges them from three sides: the requests the server
// recorded, the files in the audio folder and the lines in the log. Most tests go through
// audio_run, which writes the workbook, selects the passages, sets folder and voice and returns
// when the run is over. Scripted answers, existing files and the reply to the existing-file
// question therefore have to be in place before it is called. Expected lengths come from
// parts_frames, which cuts a passage with the program's own batch rules and measures a tone for
// each batch.
const QString kAudio = QStringLiteral("음성파일_Normal");

class TtsRunTest : public RunTest {
protected:
    // The base set-up comes first because the audio folder is placed under the home it provides.
    void SetUp() override {
        RunTest::SetUp();
        timeouts().speech_read_ms = 5000;
        out_dir = QDir(home->path()).filePath("audio");
        QDir().mkpath(out_dir);
    }
    // The fixture's own server. A test that starts another DevServer has to ask that one for its
    // requests, not this.
    dev::SpeechEndpoints& speech() { return server.speech(); }

    // The ids may name passages with no text or no row in the workbook; the first test passes both
    // kinds. The voice is "nova" unless a test gives another.
    void audio_run(const Rows& waiting, const QStringList& ids, const QString& voice = "nova") {
        make_workbook(waiting);
        select({}, {kAudio}, {}, ids);
        host->selections.tts_file_path = out_dir;
        host->selections.selected_voice = voice;
        run_and_wait();
    }
    QString out(const QString& name) const { return QDir(out_dir).filePath(name); }
    // The samples of a passage's parts as the speech service makes them (1 ms of tone per code
    // point, each part decoded on its own), summed over the batches not left out.
    static long long parts_frames(const QString& passage, const std::vector<int>& left_out = {}) {
        // The parts are made outside the audio folder, so they never show up in the listings the
        // tests compare.
        QTemporaryDir dir;
        long long sum = 0;
        const QStringList batches = generation::create_batches(generation::tts_paragraphs(passage));
        for (int i = 0; i < batches.size(); ++i) {
            // Batches are numbered from 0, so {1} leaves out the second one.
            if (std::find(left_out.begin(), left_out.end(), i) != left_out.end()) continue;
            const QString part = dir.filePath(QStringLiteral("p%1.mp3").arg(i));
            // The length is counted in code points, as the batch limit is. An emoji adds 1 ms,
            // though it takes two UTF-16 units.
            EXPECT_TRUE(write_tone_mp3(part, int(batches[i].toStdU32String().size())));
            sum += sndfile_frames(part);
        }
        return sum;
    }
    // The log is joined into one string, so a searched text may hold line breaks of its own, as
    // the "제작완료" message does.
    bool logged(const QString& text) const { return infos().join('\n').contains(text); }

    QString out_dir;
};

// The sentence with its space has 57 characters, so 32 of them pass 1800 and trimming leaves 1823.
// Two paragraphs and the blank line between them make 3648, within the limit of 4096; a third
// would make 5473. The passage therefore gives two batches, of two paragraphs and of one.
QString long_passage() {
    QString p;
    for (int i = 0; i < 3; ++i) {
        QString para;
        while (para.size() < 1800) para += QStringLiteral("Reading aloud helps students hear the rhythm of English. ");
        p += para.trimmed() + "\n\n";
    }
    return p.trimmed();
}

TEST_F(TtsRunTest, EachPassageBecomesOneMp3OfItsBatchesInOrder) {
    const QString passage1 = long_passage();  // three paragraphs: two batches
    const QString passage2 = QStringLiteral("A short passage.\n\nWith two paragraphs.");
    // Passage 7 has no text and 99 is not in the workbook. Neither may leave a file, send a
    // request or log an error.
    audio_run({{"1", passage1}, {"12-3", passage2}, {"7", ""}}, {"1", "12-3", "7", "99"});

    // Hidden files are listed too, so a temporary file left behind would fail the comparison.
    EXPECT_EQ(QDir(out_dir).entryList(QDir::Files | QDir::Hidden), QStringList({"1.mp3", "12_3.mp3"}));
    const auto requests = speech().requests(dev::kAudioSpeech);
    std::vector<std::string> inputs;
    for (const auto& r : requests) {
        EXPECT_EQ(r.field("model"), "tts-1-hd");
        EXPECT_EQ(r.field("voice"), "nova");
        EXPECT_EQ(r.header("Authorization"), "Bearer " + speech().api_key());
        inputs.push_back(r.field("input"));
    }
    std::vector<std::string> expected;
    // The expected inputs follow the order of the passages and, within each, of the batches. The
    // requests are compared as a sequence because parts joined in another order would give a file
    // of the right length with the wrong speech.
    for (const QString& p : {passage1, passage2})
        for (const QString& b : generation::create_batches(generation::tts_paragraphs(p))) expected.push_back(b.toStdString());
    EXPECT_EQ(inputs, expected);
    ASSERT_EQ(expected.size(), 3u);
    // The key once for the whole run.
    EXPECT_EQ(speech().requests(dev::kGetOpenaiKey).size(), 1u);

    for (const auto& [file, passage, parts] :
         {std::tuple{QStringLiteral("1.mp3"), passage1, 2}, std::tuple{QStringLiteral("12_3.mp3"), passage2, 1}}) {
        const double want = double(parts_frames(passage));
        // Allows one MP3 frame for each part, since joining and encoding again can shift the
        // length by part of a frame: two frames for 1.mp3 and one for 12_3.mp3.
        const double slack = double(parts * kMp3FrameSamples);
        EXPECT_NEAR(double(sndfile_frames(out(file))), want, slack) << file.toStdString();
        // Measured with a second decoder as well, so the length does not rest on how one library
        // counts.
        EXPECT_NEAR(double(lame_decoded_frames(out(file))), want, slack) << file.toStdString();
    }
    EXPECT_TRUE(logged(QStringLiteral("●음성파일_Normal - 12-3 제작완료.\n-선택한 음성: nova \n-경로: %1").arg(out("12_3.mp3"))));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    // The key never reaches the log.
    EXPECT_FALSE(logged(QString::fromStdString(speech().api_key())));
}

TEST_F(TtsRunTest, ARefusedKeyRequestEndsTheRunWithNoAudioFiles) {
    // Changes the key on the server only. The run still signs with the one in its settings, so the
    // server refuses the request.
    speech().set_signing_key("another0signing0key0");
    audio_run({{"1", "One sentence.\n\nTwo sentences."}}, {"1"});
    EXPECT_EQ(speech().requests(dev::kGetOpenaiKey).size(), 1u);
    EXPECT_TRUE(speech().requests(dev::kAudioSpeech).empty());
    const QStringList errs = errors();
    // Counted, not just looked for: the refusal is to be reported once.
    EXPECT_EQ(errs.count(QStringLiteral("Failed to initialize OpenAI client. 관리자에게 문의하세요")), 1);
    EXPECT_TRUE(errs.contains(QStringLiteral("Audio combination error: No audio files were created")));
    EXPECT_TRUE(errs.contains(QStringLiteral("Error: No audio files were created - 관리자에게 에러 내용과 엑셀파일을 보내주세요)")));
    EXPECT_TRUE(QDir(out_dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(TtsRunTest, TheKeyRequestHasAConnectionOfItsOwn) {
    // One server for the key and the speech, as the development set-up has it, counting the
    // connection of every request.
    dev::DevServer counted;
    // Attached before the server starts, so no connection can be missed.
    ConnectionLog connections(counted.http());
    ASSERT_NE(counted.start(), 0);
    Settings s = settings();
    // Both addresses point to one server, because requests to two different servers could not
    // share a connection and the test would prove nothing.
    s.base_url = s.speech_url = QString::fromStdString(counted.base_url());
    s.speech_token_key = QString::fromStdString(counted.speech().signing_key());
    set_settings(s);
    audio_run({{"1", "One sentence.\n\nTwo sentences."}}, {"1"});
    // Without a finished file the comparison of ports below would have no meaning, so the test
    // stops here and shows the run's errors.
    ASSERT_TRUE(QFileInfo::exists(out("1.mp3"))) << errors().join('\n').toStdString();
    // 0 means that no key request was seen, as a real connection has no port 0.
    int key_port = 0;
    // A set, because the speech may use one connection or several; the key's port must be none of
    // them.
    std::set<int> speech_ports;
    for (const auto& [path, port] : connections.requests()) {
        if (path == dev::kGetOpenaiKey) key_port = port;
        if (path == dev::kAudioSpeech) speech_ports.insert(port);
    }
    ASSERT_NE(key_port, 0);
    ASSERT_FALSE(speech_ports.empty());
    EXPECT_FALSE(speech_ports.count(key_port)) << "the key request shared a connection with the speech";
}

TEST_F(TtsRunTest, AKeyRequestThatCannotConnectIsLoggedAsAFailedSpeechCall) {
    make_workbook({{"1", "One sentence."}});
    Settings s = settings();
    // Starting and stopping a server gives a port that was free a moment ago. A fixed number might
    // belong to some other program.
    dev::DevServer closed;
    const int port = closed.start();
    closed.stop();  // nothing listens there any more
    // Only the base address changes, and that is where the key is asked for; the speech address
    // stays as it was.
    s.base_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    set_settings(s);
    select({}, {kAudio}, {}, {"1"});
    host->selections.tts_file_path = out_dir;
    run_and_wait();
    const QStringList errs = errors();
    EXPECT_TRUE(errs.contains(QStringLiteral("Error type: APIConnectionError"))) << errs.join('\n').toStdString();
    // A server that cannot be reached is told apart from one that refuses: the refusal message
    // must not appear.
    EXPECT_FALSE(errs.contains(QStringLiteral("Failed to initialize OpenAI client. 관리자에게 문의하세요")));
    EXPECT_TRUE(errs.contains(QStringLiteral("Audio combination error: No audio files were created")));
}

TEST_F(TtsRunTest, AFailingBatchIsLoggedAndLeftOutOfAFileStillWritten) {
    QString passage;
    // Two paragraphs of 3000 with the blank line between them make 6002 code points, over the
    // limit of 4096, so each paragraph becomes a batch of its own.
    for (int i = 0; i < 3; ++i) passage += QString(3000, QChar('a' + i)) + "\n\n";
    passage = passage.trimmed();
    const QStringList batches = generation::create_batches(generation::tts_paragraphs(passage));
    ASSERT_EQ(batches.size(), 3);
    // Scripted answers are used up in order: a tone of 3000 ms for the first batch, the failure
    // for the second. The third finds no script and gets the server's usual tone.
    speech().script(dev::kAudioSpeech,
                    dev::ScriptedAnswer::raw(200, dev::make_tone_mp3(3000), "audio/mpeg"));
    speech().script(dev::kAudioSpeech, dev::ScriptedAnswer::raw(500, R"({"error":"overloaded"})"));
    audio_run({{"5", passage}}, {"5"});

    // Three requests for three batches: the failed one is not sent again, and the one after it
    // still goes out.
    EXPECT_EQ(speech().requests(dev::kAudioSpeech).size(), 3u);
    // Batch 1 is left out of the expected sum, and the two parts that remain allow two frames of
    // difference.
    EXPECT_NEAR(double(sndfile_frames(out("5.mp3"))), double(parts_frames(passage, {1})), double(2 * kMp3FrameSamples));
    const QStringList errs = errors();
    EXPECT_TRUE(errs.contains(QStringLiteral("Error type: APIStatusError")));
    EXPECT_TRUE(errs.contains(QStringLiteral("Response status: 500")));
    EXPECT_TRUE(errs.contains(QStringLiteral("Response text: {\"error\":\"overloaded\"}")));
    EXPECT_TRUE(logged(QStringLiteral("●음성파일_Normal - 5 제작완료.")));
}

TEST_F(TtsRunTest, BytesThatAreNoMp3EndTheRunAndLeaveAnOverwrittenFileWhole) {
    ASSERT_TRUE(write_tone_mp3(out("1.mp3"), 700));
    const QByteArray before = read_bytes(out("1.mp3"));
    // A passage named like a part file leaves the parts alone.
    ASSERT_TRUE(write_tone_mp3(out("speech_part_0.mp3"), 300));
    // The host is needed before audio_run here, to set its answer, so the run is built first.
    build();
    host->file_exists_answer = [](const QString&) { return generation::ExistingFileAnswer{"overwrite", false}; };
    // Status and content type both claim success, so only the bytes themselves can show that this
    // is no MP3.
    speech().script(dev::kAudioSpeech, dev::ScriptedAnswer::raw(200, "<html>gateway</html>", "audio/mpeg"));
    audio_run({{"1", "Hello there."}, {"2", "Never reached."}}, {"1", "2"});

    // Overwriting was agreed to, yet the old file must stay as it was until a complete new one can
    // take its place.
    EXPECT_EQ(read_bytes(out("1.mp3")), before);
    EXPECT_EQ(QDir(out_dir).entryList(QDir::Files | QDir::Hidden), QStringList({"1.mp3", "speech_part_0.mp3"}));
    EXPECT_EQ(speech().requests(dev::kAudioSpeech).size(), 1u);  // the run ended at the first file
    EXPECT_TRUE(errors().join('\n').contains(QStringLiteral("Audio combination error: ")));
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(TtsRunTest, TheKeyIsKeptAcrossRunsAndFetchedAgainOnceDropped) {
    audio_run({{"1", "First."}}, {"1"});
    // The second run goes over the same passage. Its file exists by now, so the question comes up
    // and "new_name" gives 1_1.mp3.
    select({}, {kAudio}, {}, {"1"});
    host->selections.tts_file_path = out_dir;
    host->file_exists_answer = [](const QString&) { return generation::ExistingFileAnswer{"new_name", false}; };
    run_and_wait();
    EXPECT_EQ(speech().requests(dev::kGetOpenaiKey).size(), 1u);
    host->set_openai_client(nullptr);  // what a logout does
    // Selection and answer are unchanged, so this third run differs only in the dropped client: it
    // asks for the key again and writes 1_2.mp3.
    run_and_wait();
    EXPECT_EQ(speech().requests(dev::kGetOpenaiKey).size(), 2u);
    EXPECT_EQ(QDir(out_dir).entryList(QDir::Files), QStringList({"1.mp3", "1_1.mp3", "1_2.mp3"}));
}

TEST_F(TtsRunTest, StopEndsThePassAfterThePassageUnderWay) {
    ASSERT_TRUE(write_tone_mp3(out("1.mp3"), 300));
    build();
    // Runs in the middle of the pass, while it waits for the answer. The stop comes before the
    // answer is returned, yet passage 1 is still finished; 2 and 3 are not begun.
    host->file_exists_answer = [&](const QString&) {
        engine->abort_processing();  // STOP while the question is up
        return generation::ExistingFileAnswer{"overwrite", false};
    };
    audio_run({{"1", "Hello."}, {"2", "World."}, {"3", "Again."}}, {"1", "2", "3"});
    EXPECT_TRUE(logged(QStringLiteral("●음성파일_Normal - 1 제작완료.")));
    EXPECT_EQ(QDir(out_dir).entryList(QDir::Files), QStringList({"1.mp3"}));
    EXPECT_EQ(speech().requests(dev::kAudioSpeech).size(), 1u);
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(TtsRunTest, ClosingTheProgramDuringTheExistingFileQuestionSkipsWithoutADeadlock) {
    ASSERT_TRUE(write_tone_mp3(out("1.mp3"), 300));
    build();
    bool asked = false;
    // The engine is shut down from inside the question it is waiting on. If shutdown waited for
    // the run to end, neither could go on and run_and_wait would not return.
    host->file_exists_answer = [&](const QString&) {
        asked = true;
        engine->shutdown();  // the program closes while the window is up
        // The answer says overwrite for every file, but it arrives after the shutdown, so the
        // passage is logged as skipped and no speech is requested.
        return generation::ExistingFileAnswer{"overwrite", true};
    };
    audio_run({{"1", "Hello."}, {"2", "World."}}, {"1", "2"});
    EXPECT_TRUE(asked);
    EXPECT_TRUE(logged(QStringLiteral("Skipped creating speech file for 1")));
    EXPECT_TRUE(speech().requests(dev::kAudioSpeech).empty());
}

}  // namespace
}  // namespace sorvik::test
