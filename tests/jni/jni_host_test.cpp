// The bridge against a real Java VM, created in this process with -Xcheck:jni: the Java host classes
// record what arrived, and everything the VM prints is captured, so its checker's complaints fail a test.
#include <gtest/gtest.h>
#include <jni.h>
#include <stdlib.h>

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime.h"
#include "commongame/common_game_creator.h"
#include "data/build_config.h"
#include "data/data_key.h"
#include "data/state.h"
#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/jni/jni_host.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "native/native_code_launcher.h"
#include "native/quami_apps.h"
#include "result/result_panel.h"
#include "result/result_review.h"
#include "scene/game_state.h"
#include "scene/process_state.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::host::HostEnv;
using engine::host::HostValue;
using engine::host::JniHost;
using PelsarExt::NativeCodeLauncher;

// Slashes, not dots: FindClass takes class names in this form. hostCall uses the same constant as
// its default class, so expected lines and the bridge's class path agree.
constexpr const char* kHostClass = "com/pelsar/hoopstreak/HostActivity";

// --- the VM ------------------------------------------------------------------------------------------

std::mutex g_vmOutputMutex;
// What the VM has printed since the last takeVmOutput. The VM may print from any of its threads,
// so reads and writes hold the mutex above.
std::string g_vmOutput;

// Everything the VM writes through its own output (-Xcheck:jni's warnings and errors among it).
jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy, taken
    // before that.
    va_list again;
    va_copy(again, args);
    char small[512];
    const int n = vsnprintf(small, sizeof small, format, args);
    std::string text;
    // vsnprintf returns the full length without the terminator, so n = 512 already means one
    // character was cut. For n = 600 the string grows to 601 to hold the terminator, is formatted
    // again, then is trimmed to 600.
    if (n >= static_cast<int>(sizeof small)) {
        text.resize(n + 1);
        vsnprintf(text.data(), text.size(), format, again);
        text.resize(n);
    } else if (n > 0) {
        text.assign(small, n);
    }
    va_end(again);
    {
        std::lock_guard<std::mutex> lock(g_vmOutputMutex);
        g_vmOutput += text;
    }
    fputs(text.c_str(), stream ? stream : stderr);  // still shown, for whoever reads the test's output
    // The VM calls this in place of vfprintf, so it gives back the same result: the number of
    // characters, or a negative value on error.
    return n;
}

std::string takeVmOutput() {
    std::lock_guard<std::mutex> lock(g_vmOutputMutex);
    // Reading and emptying happen under one lock, so text printed by another thread meanwhile
    // lands either in this result or in the next one.
    return std::exchange(g_vmOutput, {});
}

JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;  // the main thread's, which created the VM
// Kept apart from g_vmOutput because SetUp empties that buffer; SetUp checks this text on its own.
std::string g_startupOutput;

// One VM for the process: a VM cannot be created again after it is destroyed.
JavaVM* startVm() {
    // Both fixtures run this through SetUpTestSuite, so the second suite gets the VM that the
    // first one created.
    if (g_vm) return g_vm;
    std::string classPath = std::string("-Djava.class.path=") + HOOPSTREAK_JNI_TEST_CLASSPATH;
    // The options point into classPath's buffer, so that string has to stay alive and unchanged
    // until JNI_CreateJavaVM returns. The "vfprintf" entry hands the VM the capture function
    // through its second field.
    JavaVMOption options[] = {
        {classPath.data(), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},  // the test runner's signals stay the test runner's
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the VM does not know makes its creation fail, rather than letting the tests run
    // without the JNI checker.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&g_vm, &env, &args) != JNI_OK) {
        // Null is the mark for "no VM": it lets startVm try again, makes SetUp fail, and makes the
        // final teardown do nothing.
        g_vm = nullptr;
        return nullptr;
    }
    g_env = static_cast<JNIEnv*>(env);
    g_startupOutput = takeVmOutput();
    return g_vm;
}

// googletest tears a global environment down after the last test of the program, which is the one
// point where no fixture needs the VM any longer.
class VmEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (!g_vm) return;
        // DestroyJavaVM waits until no other non-daemon thread is attached. A thread that a test
        // leaves attached could hold the program here, which is why the worker test detaches its
        // own.
        g_vm->DestroyJavaVM();
        g_vm = nullptr;
        // Taken after the VM is gone, so that complaints made during its shutdown are included.
        const std::string last = takeVmOutput();
        if (!last.empty()) ADD_FAILURE() << "the VM said at its end:\n" << last;
    }
};
// The variable exists to run the registration during static initialisation, before the tests
// start. googletest owns the object and deletes it.
const auto* g_vmEnvironment = ::testing::AddGlobalTestEnvironment(new VmEnvironment);

// --- reading the Java side back (main thread) --------------------------------------------------------

std::string bytesFrom(JNIEnv* env, jbyteArray array) {
    // Takes over the local reference and releases it; a null array gives an empty string.
    std::string out;
    if (!array) return out;
    out.resize(env->GetArrayLength(array));
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
    // The main thread created the VM, so it has no Java caller whose return would free its local
    // references. They stay until deleted by hand, and would add to the count the checker watches.
    env->DeleteLocalRef(array);
    return out;
}

// A static method of the recording host that returns UTF-8 bytes.
std::string callForBytes(const char* method) {
    jclass cls = g_env->FindClass(kHostClass);
    if (!cls) {
        g_env->ExceptionDescribe();
        return "<no host class>";
    }
    // Bytes rather than a Java string, because JNI's own string functions use modified UTF-8,
    // which writes an emoji as two three-byte surrogates. Plain UTF-8 bytes can be compared
    // directly with the literals in the tests.
    jmethodID id = g_env->GetStaticMethodID(cls, method, "()[B");
    // When the lookup fails, its error is already pending and no call may be made; the next line
    // prints and clears it, and the result is empty.
    jbyteArray bytes = id ? static_cast<jbyteArray>(g_env->CallStaticObjectMethod(cls, id)) : nullptr;
    if (g_env->ExceptionCheck()) g_env->ExceptionDescribe();
    g_env->DeleteLocalRef(cls);
    return bytesFrom(g_env, bytes);
}

// The calls the Java host recorded since the last look, one a line.
std::vector<std::string> javaCalls() {
    std::vector<std::string> lines;
    const std::string all = callForBytes("takeCalls");
    size_t start = 0;
    // A line counts once its newline is found: "a\nb\n" gives "a" and "b", and start then stands
    // at the end, where the search stops. Empty text gives no lines.
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

std::string lastJavaThread() {
    return callForBytes("lastThread");
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// test that called it.
void failNextJavaCall(const char* message) {
    jclass cls = g_env->FindClass(kHostClass);
    ASSERT_NE(cls, nullptr);
    jmethodID id = g_env->GetStaticMethodID(cls, "failNextCall", "(Ljava/lang/String;)V");
    ASSERT_NE(id, nullptr);
    jstring text = g_env->NewStringUTF(message);
    g_env->CallStaticVoidMethod(cls, id, text);
    ASSERT_FALSE(g_env->ExceptionCheck());
    g_env->DeleteLocalRef(text);
    g_env->DeleteLocalRef(cls);
}

// A call as the Java host records it: the method the VM invoked, with its descriptor, and the arguments.
std::string hostCall(const std::string& methodAndDescriptor, const std::string& args = "",
                     const std::string& cls = kHostClass) {
    // hostCall("viewQUAMIApps()V") gives "com/pelsar/hoopstreak/HostActivity.viewQUAMIApps()V".
    // With arguments, a space and the argument text follow; the caller joins several with ", "
    // itself.
    return cls + "." + methodAndDescriptor + (args.empty() ? "" : " " + args);
}
// Adds the outer quotes and escapes nothing, so an expected value with quotes or backslashes
// inside has to be written out as the host records it.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The bridge's own lines.
std::vector<std::string> bridgeLog() {
    // Picks the entries by tag and leaves the log as it is, so lines pile up through a test until
    // clearLogs is called.
    std::vector<std::string> lines;
    for (const engine::DeviceLogEntry& e : engine::peekDeviceLog())
        if (e.tag == "NativeCodeLauncher") lines.push_back(e.text);
    return lines;
}

// --- fixtures ----------------------------------------------------------------------------------------

class JniHostTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_NE(startVm(), nullptr) << "no Java VM could be created"; }

    void SetUp() override {
        // Stops this test if the VM is missing, since the steps below use it. googletest still
        // runs TearDown after such a failure, hence the check of g_env there.
        ASSERT_NE(g_vm, nullptr);
        EXPECT_EQ(g_startupOutput, "") << "the VM said at its start";
        engine::setLogToStderr(false);
        engine::clearLogs();
        // Drops calls left over from an earlier test. This itself goes through JNI, so the VM's
        // output is emptied after it, not before.
        javaCalls();
        takeVmOutput();
        engine::host::setHostClassPath(kHostClass);
        host_ = std::make_unique<JniHost>(g_vm);
        // The bridge is given a plain pointer while the fixture keeps ownership, so host_ must
        // live as long as host calls are made.
        engine::host::setVM(host_.get());
    }

    void TearDown() override {
        if (g_env) {
            EXPECT_FALSE(g_env->ExceptionCheck()) << "an exception was left pending";
        }
        // Applies to each test of both fixtures, so one JNI warning not taken by the test's body
        // is enough to fail it.
        EXPECT_EQ(takeVmOutput(), "") << "the VM, checking JNI, complained";
        host_.reset();
        engine::host::setHostClassPath(kHostClass);
        engine::clearLogs();
        engine::setLogToStderr(true);
    }

    std::unique_ptr<JniHost> host_;
};

// The game itself, headless, with the Java host in place of the desktop one from its first scene on.
class GameOnJavaHostTest : public JniHostTest {
  protected:
    void SetUp() override {
        JniHostTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the game would be started with no host.
        if (HasFatalFailure()) return;
        lib::resetProcessState();
        app::RuntimeOptions options;
        options.dataDir = dataDir_;
        options.assetDir = HOOPSTREAK_TEST_ASSET_DIR;
        options.headless = true;
        options.seed = 1;
        runtime_ = std::make_unique<app::Runtime>(options);
        runtime_->open();
        // open() installed the desktop host at the build's class path; ours is where the Java class is.
        engine::host::setVM(host_.get());
        engine::host::setHostClassPath(kHostClass);
        screen_ = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
        screen_->init();
        ASSERT_TRUE(screen_->start(runtime_->game()));
    }

    void TearDown() override {
        // The game goes first, while the screen and the Java host still exist. The base teardown
        // comes last, so its checks cover whatever the VM printed while these two were destroyed.
        runtime_.reset();
        screen_.reset();
        JniHostTest::TearDown();
    }

    int state() const { return lib::SingletonGameState::getInstance()->state(); }
    // The state is checked before each frame, so a state already reached costs no frames. The
    // final comparison also accepts one reached in the very last frame; 900 frames are 15 seconds
    // of game time.
    bool stepUntilState(int wanted, int maxFrames) {
        for (int i = 0; i < maxFrames && state() != wanted; ++i)
            runtime_->step(1, 1.0f / 60.0f);
        return state() == wanted;
    }
    // Both phases are queued under the same touch id before another frame runs; the caller has to
    // step the runtime for the tap to take effect.
    void tap(engine::Vec2 at) {
        engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->queue(engine::TouchPhase::Began, 0, at);
        touches->queue(engine::TouchPhase::Ended, 0, at);
    }

    // Declared before dataDir_, which is initialised from it, and before runtime_, so that the
    // directory outlives the game using it.
    testing_support::TempDir temp_{"hoopstreak-jni-test"};
    std::string dataDir_ = temp_.str();
    std::unique_ptr<app::Runtime> runtime_;
    std::unique_ptr<engine::HeadlessHost> screen_;
};

// --- tests -------------------------------------------------------------------------------------------

TEST_F(GameOnJavaHostTest, EveryCallerOfTheGameReachesItsJavaMethodWithItsValues) {
    // Screen views: the logo and the title, sent by the scenes' own init as the game boots.
    ASSERT_TRUE(stepUntilState(data::State::FLOW_TITLE_START, 900));
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{
                               hostCall("sendView(Ljava/lang/String;)V", quoted("LogoScene(Android)")),
                               hostCall("sendView(Ljava/lang/String;)V", quoted("TitleScene(Android)")),
                           }));
    EXPECT_EQ(lastJavaThread(), "main");

    // The portal button, pressed on the screen (past the fade, then past its tremble).
    runtime_->step(40, 1.0f / 60.0f);
    // The point is x = 320, y = 568 - 460 = 108.
    tap({640 * 0.5f, 1136 * 0.5f - 460});
    runtime_->step(25, 1.0f / 60.0f);
    EXPECT_EQ(javaCalls(), std::vector<std::string>{hostCall("returnKorvell()V")});

    // The result's best: a run of 31 over a best of 12 submits 31.
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // Both values are in the store before the text is created, so it makes no difference whether
    // create or updateInfo reads them.
    store->setIntegerForKey(data::DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 12);
    store->setIntegerForKey(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, 31);
    engine::RefPtr<result::ResultBestTimeText> best = result::ResultBestTimeText::create();
    ASSERT_TRUE(best);
    best->updateInfo(0);
    EXPECT_EQ(javaCalls(), std::vector<std::string>{hostCall("submitCount(Ljava/lang/String;I)V",
                                                             quoted("cvaltrim_highscore") + ", 31")});

    // The callers the present game never shows, each pressed or opened as its scene would.
    auto press = [](engine::RefPtr<BaseButton> b) {
        // The button is held by value, so it stays alive while its action runs. Calling
        // executeContent directly skips the touch handling.
        ASSERT_TRUE(b);
        b->executeContent();
    };
    press(engine::createWithInit<commongame::CommonGameAdvertiseButton>());
    press(engine::createWithInit<commongame::CommonGameRankingButton>());
    press(engine::createWithInit<commongame::CommonGameFacebookButton>());
    press(result::ResultTwitterButton::create());
    press(result::ResultReviewYesButton::create());
    engine::RefPtr<QUAMIApps> apps = QUAMIApps::create();
    ASSERT_TRUE(apps);
    apps->close();
    // Seven actions give eight calls, because the Facebook button sends its event first and then
    // opens the page.
    EXPECT_EQ(javaCalls(),
              (std::vector<std::string>{
                  hostCall("viewInterstitialAd()V"),
                  hostCall("showLeaderboard()V"),
                  hostCall("sendEvent(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                           R"("Facebook", "Facebook", "Facebook", 1)"),
                  hostCall("viewWebpage(Ljava/lang/String;)V", quoted(data::BuildConfig::SOCIAL_PAGE_URL)),
                  hostCall("openTweetDialog(Ljava/lang/String;Ljava/lang/String;)V",
                           quoted(data::BuildConfig::SHARE_TEXT) + ", " + quoted("cvaltrim_header.jpg")),
                  hostCall("viewWebpage(Ljava/lang/String;)V", quoted(data::BuildConfig::STORE_PAGE_URL)),
                  hostCall("viewQUAMIApps()V"),
                  hostCall("closeQUAMIApps()V"),
              }));

    // Nine of the ten say "TEST" first; the portal call does not. Nothing failed on the way.
    int tests = 0;
    for (const std::string& line : bridgeLog()) {
        EXPECT_EQ(line, "TEST");
        tests += line == "TEST";
    }
    // Two screen views, one submitted count and the eight calls above make 11. The loop checks the
    // text of each line, so a failed lookup anywhere in the test would show up there.
    EXPECT_EQ(tests, 2 + 1 + 8);
}

TEST_F(JniHostTest, TextArrivesAsWrittenInAnyScriptAndNumbersWhole) {
    const std::string view = "sendView(Ljava/lang/String;)V";
    const std::string count = "submitCount(Ljava/lang/String;I)V";
    const std::string tweet = "openTweetDialog(Ljava/lang/String;Ljava/lang/String;)V";
    const std::string event = "sendEvent(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
    struct Case {
        const char* what;
        // Held as a function so that the loop can clear the log before the call runs.
        std::function<void()> call;
        std::string arrived;
        int replaced = 0;  // sequences that were not UTF-8, said in the log
    };
    // In the broken cases the count follows where decoding stops. C0 can start nothing and AF is
    // then a stray byte: 2. ED does not allow A0 after it, so all three bytes fail singly: 3. F0
    // 9F 8F is a proper start that is merely cut off: 1. F4 does not allow 90 after it: 4.
    const Case cases[] = {
        {"ascii", [] { NativeCodeLauncher::sendView("TitleScene(Android)"); },
         hostCall(view, quoted("TitleScene(Android)"))},
        {"empty", [] { NativeCodeLauncher::sendView(""); }, hostCall(view, R"("")")},
        {"japanese", [] { NativeCodeLauncher::sendView("タイトル画面：ベスト記録"); },
         hostCall(view, quoted("タイトル画面：ベスト記録"))},
        {"emoji beyond the first plane",
         [] { NativeCodeLauncher::openTweetDialog("連続🏀シュート 🔥🔥", "画像🏀.jpg"); },
         hostCall(tweet, quoted("連続🏀シュート 🔥🔥") + ", " + quoted("画像🏀.jpg"))},
        {"the last plane's last character", [] { NativeCodeLauncher::sendView("\xF4\x8F\xBF\xBF"); },
         hostCall(view, quoted("\xF4\x8F\xBF\xBF"))},
        {"quotes and backslashes", [] { NativeCodeLauncher::viewWebpage(R"(a"b\c)"); },
         hostCall("viewWebpage(Ljava/lang/String;)V", R"("a\"b\\c")")},
        {"largest int", [] { NativeCodeLauncher::submitCount("ランキング", INT_MAX); },
         hostCall(count, quoted("ランキング") + ", 2147483647")},
        {"smallest int", [] { NativeCodeLauncher::submitCount("b", INT_MIN); },
         hostCall(count, R"("b", -2147483648)")},
        {"minus one", [] { NativeCodeLauncher::sendEvent("é", "ß", "€", -1); },
         hostCall(event, R"("é", "ß", "€", -1)")},
        // Not UTF-8: each bad sequence becomes one U+FFFD, the rest arrives.
        {"stray continuation", [] { NativeCodeLauncher::sendView("a\x80z"); },
         hostCall(view, quoted("a\uFFFDz")), 1},
        {"bad second byte", [] { NativeCodeLauncher::sendView("\xC3(x"); },
         hostCall(view, quoted("\uFFFD(x")), 1},
        {"overlong slash", [] { NativeCodeLauncher::sendView("\xC0\xAF"); },
         hostCall(view, quoted("\uFFFD\uFFFD")), 2},
        {"encoded surrogate", [] { NativeCodeLauncher::sendView("\xED\xA0\x80!"); },
         hostCall(view, quoted("\uFFFD\uFFFD\uFFFD!")), 3},
        {"cut emoji at the end", [] { NativeCodeLauncher::sendView("ok\xF0\x9F\x8F"); },
         hostCall(view, quoted("ok\uFFFD")), 1},
        {"past the last plane", [] { NativeCodeLauncher::sendView("\xF4\x90\x80\x80"); },
         hostCall(view, quoted("\uFFFD\uFFFD\uFFFD\uFFFD")), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::clearLogs();
        c.call();
        EXPECT_EQ(javaCalls(), std::vector<std::string>{c.arrived});
        // Stays empty for valid text, so the comparison with the whole log also proves that
        // nothing was said. Three replacements still give one line, with the number 3 in it.
        std::vector<std::string> said;
        if (c.replaced)
            said.push_back("host: text for the host is not valid UTF-8; " + std::to_string(c.replaced) +
                           " byte sequence(s) replaced with U+FFFD");
        EXPECT_EQ(engine::peekLog(), said);
        EXPECT_EQ(takeVmOutput(), "");
    }
}

TEST_F(JniHostTest, AHostWithoutTheMethodCostsOneLineNamingItAndNothingElse) {
    struct Case {
        const char* hostClass;
        std::string line;
        bool classUsable;  // the class is there, and its other methods still work
    };
    // JNI looks a method up by name and exact descriptor, so a submitCount with another parameter
    // type counts as missing, just like one that is not there.
    const Case cases[] = {
        {"com/pelsar/hoopstreak/HostWithoutSubmitCount", "Failed to find static method id of submitCount",
         true},
        {"com/pelsar/hoopstreak/HostWithLongSubmitCount", "Failed to find static method id of submitCount",
         true},
        {"com/pelsar/hoopstreak/NoSuchHost", "Failed to find class of com/pelsar/hoopstreak/NoSuchHost",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostClass);
        engine::clearLogs();
        engine::host::setHostClassPath(c.hostClass);
        NativeCodeLauncher::submitCount("cvaltrim_highscore", 7);
        EXPECT_EQ(bridgeLog(), (std::vector<std::string>{"TEST", c.line}));
        // Counts device lines of all tags, so an extra line under another tag would fail here
        // though bridgeLog leaves it out.
        EXPECT_EQ(engine::peekDeviceLog().size(), 2u);
        EXPECT_TRUE(engine::peekLog().empty());
        EXPECT_TRUE(javaCalls().empty());
        EXPECT_FALSE(g_env->ExceptionCheck());
        // The checker warns about JNI calls made while an exception is pending. A lookup error
        // left behind would therefore show here, since javaCalls has just used the same
        // environment.
        EXPECT_EQ(takeVmOutput(), "");

        // The lookup's error was cleared: the next call on the same host goes through untroubled.
        engine::clearLogs();
        NativeCodeLauncher::sendView("GoalScene(Android)");
        if (c.classUsable) {
            // The expected line names the class that was called, while javaCalls still asks
            // kHostClass for the record.
            EXPECT_EQ(javaCalls(),
                      std::vector<std::string>{hostCall("sendView(Ljava/lang/String;)V",
                                                        quoted("GoalScene(Android)"), c.hostClass)});
        }
        // A usable class gives "TEST" alone. With the missing class, "TEST" is followed by the
        // failure line again, because the lookup fails on this call too.
        EXPECT_EQ(bridgeLog().size(), c.classUsable ? 1u : 2u);
        EXPECT_EQ(takeVmOutput(), "");
    }
}

TEST_F(JniHostTest, ASecondThreadIsAttachedByItsFirstCallAndStaysAttached) {
    // Both start at the opposite of what is expected, so the checks below cannot pass unless the
    // worker has set them.
    jint before = JNI_OK, after = JNI_ERR;
    std::thread worker([&] {
        void* env = nullptr;
        before = g_vm->GetEnv(&env, JNI_VERSION_1_4);
        NativeCodeLauncher::sendView("ResultActorScene(Android)");
        NativeCodeLauncher::submitCount("cvaltrim_highscore", 5);
        after = g_vm->GetEnv(&env, JNI_VERSION_1_4);
        // The bridge never detaches; the test's own thread is detached here, before it ends.
        if (after == JNI_OK) g_vm->DetachCurrentThread();
    });
    // The join makes the worker's writes to before and after visible here, and ensures both calls
    // were recorded before they are read.
    worker.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(after, JNI_OK);
    const std::string workerName = lastJavaThread();
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{
                               hostCall("sendView(Ljava/lang/String;)V", quoted("ResultActorScene(Android)")),
                               hostCall("submitCount(Ljava/lang/String;I)V", R"("cvaltrim_highscore", 5)"),
                           }));
    EXPECT_FALSE(workerName.empty());
    // The VM picks the name of an attached thread, so the test asks just for one that is present
    // and differs from the main thread's.
    EXPECT_NE(workerName, "main");
    // Only the first call found the thread without an environment.
    EXPECT_EQ(bridgeLog(),
              (std::vector<std::string>{"TEST", "Failed to get the environment using GetEnv()", "TEST"}));

    // A call from the main thread changes the recorded name back, which shows that the name
    // belongs to the latest call.
    NativeCodeLauncher::showLeaderboard();
    EXPECT_EQ(lastJavaThread(), "main");
}

TEST_F(JniHostTest, TenThousandScreenViewsLeaveNoLocalReferencesBehind) {
    // First, that the checker sees leaked local references at all, in the same frame the views use:
    // 40 strings kept, then released.
    std::vector<jstring> kept;
    // 40 is more than the checker lets a frame hold without a request for more room, so it must
    // warn. Without this proof, silence after the views would mean nothing.
    for (int i = 0; i < 40; ++i)
        kept.push_back(g_env->NewStringUTF("kept"));
    const std::string warned = takeVmOutput();
    for (jstring s : kept)
        g_env->DeleteLocalRef(s);
    EXPECT_NE(warned.find("JNI local refs"), std::string::npos) << warned;
    // Empties the buffer again, so the check after the views sees their output alone.
    takeVmOutput();

    // The game's views from the main thread's own frame, where a leak would pile up for good.
    constexpr int kViews = 10000;
    // The time is printed for information and decides nothing, so a slow machine cannot fail the
    // test.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kViews; ++i)
        NativeCodeLauncher::sendView("ゲーム画面🏀(Android)");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<std::string> calls = javaCalls();
    ASSERT_EQ(calls.size(), static_cast<size_t>(kViews));
    const std::string expected = hostCall("sendView(Ljava/lang/String;)V", quoted("ゲーム画面🏀(Android)"));
    // Mismatches are counted and checked once, so a general fault gives one failure instead of ten
    // thousand.
    int wrong = 0;
    for (const std::string& c : calls)
        wrong += c != expected;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(takeVmOutput(), "");
    std::printf("%d screen views through the VM in %.3f s (%.1f us a call)\n", kViews, seconds,
                seconds * 1e6 / kViews);
}

TEST_F(JniHostTest, AHostMethodThatThrowsIsLoggedAndClearedAndTheNextCallIsClean) {
    failNextJavaCall("no network");
    NativeCodeLauncher::sendView("GameScene(Android)");
    // Compares the whole log: the exception's class and message must be in the one line the host
    // writes.
    EXPECT_EQ(engine::peekLog(),
              std::vector<std::string>{
                  "host: sendView threw java.lang.IllegalStateException: no network; cleared"});
    EXPECT_FALSE(g_env->ExceptionCheck());
    NativeCodeLauncher::viewQUAMIApps();
    // The call that threw is in the list too, as the host had recorded it before the exception,
    // and the call after it arrived as usual.
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{
                               hostCall("sendView(Ljava/lang/String;)V", quoted("GameScene(Android)")),
                               hostCall("viewQUAMIApps()V"),
                           }));
    // Still the single line from before, so the second call logged nothing here.
    EXPECT_EQ(engine::peekLog().size(), 1u);
}

TEST_F(JniHostTest, ACallThatDoesNotFitItsMethodIsRefusedWithALine) {
    // Goes below NativeCodeLauncher to the environment itself, since the launcher's own methods
    // fix the kinds of their arguments.
    HostEnv* env = nullptr;
    ASSERT_EQ(host_->getEnv(&env, engine::host::kVersion1_4), engine::host::kOk);
    void* cls = env->findClass(kHostClass);
    ASSERT_NE(cls, nullptr);
    void* submit = env->getStaticMethodID(cls, "submitCount", "(Ljava/lang/String;I)V");
    void* takeCalls = env->getStaticMethodID(cls, "takeCalls", "()[B");
    ASSERT_NE(submit, nullptr);
    ASSERT_NE(takeCalls, nullptr);
    // One reference serves all the cases and the valid call at the end, so it is released after
    // the last of them.
    void* text = env->newStringUTF("cvaltrim_highscore");
    struct Case {
        const char* what;
        void* method;
        std::vector<HostValue> args;
        std::string line;
    };
    const std::string wrongKinds =
        "argument(s) of the wrong kinds for submitCount(Ljava/lang/String;I)V; call dropped";
    // JNI does not check arguments against a descriptor by itself, so the host has to compare both
    // number and kinds. "swapped" has the right number, 2, and is refused for the kinds alone.
    const Case cases[] = {
        {"none", submit, {}, "host: 0 " + wrongKinds},
        {"one short", submit, {HostValue::ofRef(text)}, "host: 1 " + wrongKinds},
        {"one more",
         submit,
         {HostValue::ofRef(text), HostValue::ofInt(1), HostValue::ofInt(2)},
         "host: 3 " + wrongKinds},
        {"swapped", submit, {HostValue::ofInt(1), HostValue::ofRef(text)}, "host: 2 " + wrongKinds},
        {"not void",
         takeCalls,
         {},
         "host: takeCalls()[B is not a void method of ints and references; call dropped"},
        {"no method", nullptr, {}, "host: call without a class or a looked-up method; dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::clearLogs();
        env->callStaticVoidMethod(cls, c.method, c.args);
        EXPECT_EQ(engine::peekLog(), std::vector<std::string>{c.line});
        EXPECT_TRUE(javaCalls().empty());
    }
    // The same class, method and text as in the refused calls: with fitting arguments the call
    // goes through, so the refusals left nothing behind.
    env->callStaticVoidMethod(cls, submit, {HostValue::ofRef(text), HostValue::ofInt(3)});
    EXPECT_EQ(javaCalls(), std::vector<std::string>{
                               hostCall("submitCount(Ljava/lang/String;I)V", R"("cvaltrim_highscore", 3)")});
    env->deleteLocalRef(text);
    env->deleteLocalRef(cls);
}

TEST_F(JniHostTest, WithoutAVmEveryCallIsDroppedWithTheBridgeLines) {
    // Assigning destroys the host made in SetUp while the bridge still points to it, so setVM has
    // to follow before any host call.
    host_ = std::make_unique<JniHost>(nullptr);
    engine::host::setVM(host_.get());
    NativeCodeLauncher::sendView("TitleScene(Android)");
    // Two ways to an environment are tried in turn, GetEnv and then attaching the thread. Each
    // failure adds its line, and the call ends there.
    EXPECT_EQ(bridgeLog(),
              (std::vector<std::string>{"TEST", "Failed to get the environment using GetEnv()",
                                        "Failed to get the environment using AttachCurrentThread()"}));
    EXPECT_EQ(engine::peekLog(),
              std::vector<std::string>{"host: no Java VM given; every host call will be dropped"});
    // javaCalls uses g_env and not the bridge, so it can still ask the running VM whether anything
    // arrived.
    EXPECT_TRUE(javaCalls().empty());
}

}  // namespace
