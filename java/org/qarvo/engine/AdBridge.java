package org.qarvo.engine;

import java.util.HashMap;
import java.util.Map;

// The ad bridge the native side closes ads through. It also keeps the desktop record of
// requests (name -> count) that the activity forwards here.
public class AdBridge {
    private static final Map<String, Integer> requests = new HashMap<>();

    public static synchronized void request(String what) {
        requests.merge(what, 1, Integer::sum);
        // stderr: stdout may carry the host's JSON dumps.
        System.err.println("I/ads: " + what + " requested (no ad network on desktop)");
        System.err.flush();
    }

    public static void close() {
        request("close");
    }

    public static void closeInterstitial() {
        request("closeInterstitial");
    }

    // How many times `what` was requested in this process.
    public static synchronized int requestCount(String what) {
        return requests.getOrDefault(what, 0);
    }
}
