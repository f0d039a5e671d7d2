package org.qarvo.test;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.HashMap;
import java.util.Map;

// Loads the Java side from its jar, apart from the system class path (as the phone's app
// loader does), and counts the look-ups it is asked for.
public class CountingLoader extends URLClassLoader {
    private final Map<String, Integer> asked = new HashMap<>();

    public CountingLoader(String jar) throws Exception {
        super(new URL[] {new File(jar).toURI().toURL()}, ClassLoader.getSystemClassLoader());
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        synchronized (asked) {
            asked.merge(name, 1, Integer::sum);
        }
        return super.loadClass(name);
    }

    // An object of the Java side made by a new loader over `jar`: the activity's stand-in.
    public static Object appObject(String jar) throws Exception {
        return new CountingLoader(jar).loadClass("org.qarvo.engine.AdBridge").getDeclaredConstructor().newInstance();
    }

    // How often the loader that made `appObject` was asked for `name`.
    public static int asked(Object appObject, String name) {
        CountingLoader l = (CountingLoader) appObject.getClass().getClassLoader();
        synchronized (l.asked) {
            return l.asked.getOrDefault(name, 0);
        }
    }
}
