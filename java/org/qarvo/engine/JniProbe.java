package org.qarvo.engine;

// Known static methods for checking the native JNI utility against a real JVM.
public class JniProbe {
    private static int pings = 0;

    public static void ping() {
        pings++;
    }

    public static int pingCount() {
        return pings;
    }

    public static int add(int a, int b) {
        return a + b;
    }

    // Throws from the static initialiser of a nested class: resolving it raises a Java error.
    public static class Broken {
        static {
            if (true) throw new IllegalStateException("broken on purpose");
        }

        public static void touch() {}
    }
}
