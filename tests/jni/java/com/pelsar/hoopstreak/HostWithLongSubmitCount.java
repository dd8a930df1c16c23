package com.pelsar.hoopstreak;

/** A host whose score submission takes a long: the name is there, the signature is not ours. */
public final class HostWithLongSubmitCount {
    private HostWithLongSubmitCount() {}

    public static void submitCount(String boardId, long value) { HostActivity.record(boardId, value); }
    public static void sendView(String screenName) { HostActivity.record(screenName); }
}
