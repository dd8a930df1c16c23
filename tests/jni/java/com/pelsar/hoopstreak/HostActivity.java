package com.pelsar.hoopstreak;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The device host as the game's native code reaches it, for the tests: each of the ten static methods
 * records its call, as the VM saw it, so the test can read back what arrived.
 */
public final class HostActivity {
    private static final StackWalker WALKER = StackWalker.getInstance();
    private static final List<String> calls = new ArrayList<>();
    private static String lastThread = "";
    private static String failNext = null;

    private HostActivity() {}

    public static void openTweetDialog(String text, String imageFile) { record(text, imageFile); }
    public static void submitCount(String boardId, int value) { record(boardId, value); }
    public static void showLeaderboard() { record(); }
    public static void sendView(String screenName) { record(screenName); }
    public static void sendEvent(String text1, String text2, String text3, int value) {
        record(text1, text2, text3, value);
    }
    public static void viewInterstitialAd() { record(); }
    public static void viewWebpage(String url) { record(url); }
    public static void viewQUAMIApps() { record(); }
    public static void closeQUAMIApps() { record(); }
    public static void returnKorvell() { record(); }

    /**
     * One line per call: the class, name and descriptor of the method the VM invoked (taken from the
     * stack, not written here), then the arguments, text in double quotes with \ and " escaped.
     */
    static synchronized void record(Object... args) {
        StackWalker.StackFrame caller = WALKER.walk(s -> s.skip(1).findFirst()).orElseThrow();
        StringBuilder line = new StringBuilder();
        line.append(caller.getClassName().replace('.', '/')).append('.').append(caller.getMethodName())
            .append(caller.getDescriptor());
        for (int i = 0; i < args.length; ++i) {
            line.append(i == 0 ? " " : ", ");
            Object a = args[i];
            if (a instanceof String) {
                line.append('"').append(((String) a).replace("\\", "\\\\").replace("\"", "\\\"")).append('"');
            } else {
                line.append(a);  // an int, or null for a text that did not arrive
            }
        }
        calls.add(line.toString());
        lastThread = Thread.currentThread().getName();
        if (failNext != null) {
            String message = failNext;
            failNext = null;
            throw new IllegalStateException(message);
        }
    }

    /** The calls since the last take, one a line, as UTF-8 (so the test sees Java's own encoding). */
    public static synchronized byte[] takeCalls() {
        StringBuilder all = new StringBuilder();
        for (String c : calls) all.append(c).append('\n');
        calls.clear();
        return all.toString().getBytes(StandardCharsets.UTF_8);
    }

    /** The name of the thread that made the last call, as UTF-8. */
    public static synchronized byte[] lastThread() {
        return lastThread.getBytes(StandardCharsets.UTF_8);
    }

    /** The next call is recorded and then throws, as a host that fails would. */
    public static synchronized void failNextCall(String message) {
        failNext = message;
    }
}
